#pragma once
// Whether a drawing's sections and tables close as they open. A drawing whose HEADER has no
// ENDSEC, whose LAYER table has no ENDTAB, or that was cut off before its EOF cannot take
// additions without being written back broken or with less than it held: it is refused whole.
#include "dxf/dxf_tags.h"

namespace dvp::dxf {

// Throws PlatformError ("Invalid DXF file: the HEADER section does not end: ...", with the line
// where the problem shows) when a SECTION is not closed by ENDSEC before the next SECTION or
// EOF, a TABLE of the TABLES section is not closed by ENDTAB, an ENDSEC or ENDTAB closes nothing,
// or the file has no EOF. An empty file passes: it holds nothing that could be lost.
void CheckStructure(const TagFile& file);

}  // namespace dvp::dxf
