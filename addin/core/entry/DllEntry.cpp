// The library entry points (registration and class objects) are defined here.
