// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small helpers over pugixml for the parts of a workbook package: elements and attributes are
// found by their local name, so documents that give a namespace a prefix ("x:c") read the same;
// part names of relationship targets; the text escapes of cell values.
#include <cstring>
#include <pugixml.hpp>
#include <string>

namespace dvp::xl {

inline const char* Local(const char* name) {
  const char* colon = std::strrchr(name, ':');
  return colon ? colon + 1 : name;
}

inline bool IsElement(pugi::xml_node n, const char* local) {
  return n.type() == pugi::node_element && std::strcmp(Local(n.name()), local) == 0;
}

inline pugi::xml_node Child(pugi::xml_node n, const char* local) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (IsElement(c, local)) return c;
  return {};
}

template <class F>
void ForChildren(pugi::xml_node n, const char* local, F f) {
  for (pugi::xml_node c = n.first_child(); c;) {
    pugi::xml_node next = c.next_sibling();   // f may remove c
    if (IsElement(c, local)) f(c);
    c = next;
  }
}

inline pugi::xml_attribute AttrNode(pugi::xml_node n, const char* local) {
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
    if (std::strcmp(Local(a.name()), local) == 0) return a;
  return {};
}

inline const char* Attr(pugi::xml_node n, const char* local) {
  pugi::xml_attribute a = AttrNode(n, local);
  return a ? a.value() : nullptr;
}

// The prefix of an element's name with its colon ("x:" for "x:sheet"), or "" when it has none.
inline std::string PrefixOf(pugi::xml_node n) {
  const char* colon = std::strrchr(n.name(), ':');
  return colon ? std::string(n.name(), static_cast<std::size_t>(colon - n.name() + 1)) : std::string();
}

// Whether a relationship type (a URI) ends in "/last", such as ".../worksheet".
inline bool RelationshipTypeIs(const std::string& type, const char* last) {
  std::size_t slash = type.rfind('/');
  return type.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, last) == 0;
}

// The part that a relationship target names, from the folder of the part that holds the
// relationship ("xl/" for xl/workbook.xml): "worksheets/../sheet1.xml" and "/xl/sheet1.xml"
// both give "xl/sheet1.xml".
std::string ResolvePartName(const std::string& folder, const std::string& target);

// The relationships part of a part: "xl/_rels/workbook.xml.rels" for "xl/workbook.xml",
// "_rels/.rels" for the package ("").
std::string RelationshipsPartOf(const std::string& part);

// The folder of a part with its slash ("xl/" for "xl/workbook.xml"; "" at the top).
std::string FolderOf(const std::string& part);

// Cell text as the file format keeps it: "_xHHHH_" taken literally gets its underscore escaped
// ("_x005F_"), control characters that XML cannot carry (and the carriage return, which XML
// would read back as a line feed) become "_xHHHH_", and bytes that are no UTF-8 become U+FFFD.
std::string EncodeEscapes(const std::string& text);
// The same, escaped for XML text (&, <, >).
std::string CellTextXml(const std::string& text);
// The text of a cell's number: the shortest that reads back as the same number, with a point
// whatever the process's locale ("0" for a number that has none).
std::string NumberText(double d);
// The inverse of the "_xHHHH_" escapes (UTF-16 code units) in a text read from a part.
std::string DecodeEscapes(const std::string& s);

// pugixml options that keep a part's content as it was when it is written back: comments,
// processing instructions, the declaration and whitespace-only text all stay.
inline constexpr unsigned kKeepEverything = pugi::parse_full | pugi::parse_ws_pcdata;
// Writes a parsed part back without adding indentation or a declaration of its own.
std::string SavePart(const pugi::xml_document& doc);

}  // namespace dvp::xl
