// dorvane: 3-D Delaunay triangulation of the points in "datadvn" (current directory), written to
// "resdvn", followed by the empty marker file "finished". No arguments; exit status always 0.
#include "exchange.hpp"

int main() {
  dv::run_dorvane();
  return 0;
}
