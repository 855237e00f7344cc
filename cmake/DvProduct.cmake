# SPDX-License-Identifier: GPL-3.0-or-later
# The product's version (the project's VERSION) and where its files lie once installed, as one
# generated header for every part that shows them: dv/product.h, through the target dvproduct.
# The install rules (cmake/DvPackage.cmake) use the same folders.
set(DV_PACKAGE_NAME dorvane-rori)
set(DV_PACKAGE_PREFIX /usr)                          # where the Debian package installs
set(DV_INSTALL_BINDIR bin)
set(DV_INSTALL_PRIVATE_LIBDIR lib/${DV_PACKAGE_NAME})   # engine, add-in library, platform library
set(DV_INSTALL_DATADIR share/${DV_PACKAGE_NAME})        # the Calc extension
set(DV_INSTALL_DOCDIR share/doc/${DV_PACKAGE_NAME})     # user guide, copyright, examples

configure_file(${CMAKE_CURRENT_LIST_DIR}/product.h.in ${PROJECT_BINARY_DIR}/generated/dv/product.h @ONLY)
add_library(dvproduct INTERFACE)
target_include_directories(dvproduct INTERFACE ${PROJECT_BINARY_DIR}/generated)
