// SPDX-License-Identifier: GPL-3.0-or-later
// dorvane: 3-D Delaunay triangulation of the points in "datadvn" (current directory), written to
// "resdvn", followed by the empty marker file "finished". No arguments. Exit status 0 once the
// outcome is in the files, 1 when the files could not be written.
#include <sys/prctl.h>

#include <csignal>

#include "exchange.hpp"

int main() {
  // A program whose caller is gone has nobody to read its result: it ends with its caller
  // instead of working on (the caller may have been killed in the middle of a run).
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  return dv::run_dorvane();
}
