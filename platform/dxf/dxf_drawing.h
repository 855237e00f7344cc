// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A DXF drawing as the CAD application keeps it: the file's records as read (ASCII or binary),
// plus a model of what was added since (layers, points, 3-D polylines, texts, polyface meshes)
// and changed header variables and layer colours. Writing splices the additions into the
// original records in the file's own form; every record that was not touched is written back
// byte for byte.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dvp/safe_save.h"
#include "dxf/dxf_codepage.h"
#include "dxf/dxf_tag_writer.h"
#include "dxf/dxf_tags.h"

namespace dvp::dxf {

class Drawing {
 public:
  // Both throw PlatformError for bytes that are no DXF drawing (ASCII or binary), or one whose
  // sections or tables do not close or that has no EOF (dxf_structure.h, which also says what is
  // mended instead); Load's message names the file. An empty file is an empty drawing.
  static Drawing FromText(std::string_view text);
  static Drawing Load(const std::filesystem::path& file);
  static Drawing New();                                          // empty AC1018 drawing

  // The file's bytes with every addition spliced in ($HANDSEED and table counts brought up to
  // date), in the file's form: text for an ASCII drawing, bytes for a binary one.
  std::string ToText();
  // Writes what ToText() gives to `file` through dvp::fs::SaveFileWith, a piece at a time: never
  // half written, mode and owner kept, through a symbolic link; a read-only file, a folder, a
  // missing folder or a file with other hard links is refused with a PlatformError naming the
  // path, as is a write that fails (a full disk).
  void SaveTo(const std::filesystem::path& file);

  std::string Version() const;   // $ACADVER
  bool Binary() const { return file_.form != Form::Ascii; }
  // What reading the file's structure mended (written back mended), one sentence each.
  const std::vector<std::string>& Mended() const { return file_.mended; }

  // Header variables by name without "$", without regard to case: the raw value of the
  // variable's first value tag; nullopt when the header does not have it.
  std::optional<std::string> Variable(std::string_view name) const;
  // Sets (or adds) a single-value variable with the given group code.
  void SetVariable(std::string_view name, int code, std::string raw_value);

  // Layers in table order (existing ones first, then the added ones). Names are UTF-8.
  size_t LayerCount() const { return layers_.size(); }
  std::string LayerName(size_t i) const;
  std::optional<size_t> FindLayer(std::string_view utf8_name) const;   // case-insensitive
  size_t AddLayer(std::string_view utf8_name);   // the existing layer when the name is taken
  void SetLayerColor(size_t i, int red, int green, int blue);
  std::optional<std::uint32_t> LayerTrueColor(size_t i) const;   // 0x00RRGGBB
  int LayerColorIndex(size_t i) const;                            // group 62 (7 when absent)
  std::string ActiveLayerName() const;                            // $CLAYER, "0" by default
  void SetActiveLayer(size_t i);

  // Entities added to model space on the active layer; the result is the entity's handle.
  std::uint64_t AddPoint(const std::array<double, 3>& p);
  std::uint64_t Add3DPolyline(const std::vector<double>& xyz);
  std::uint64_t AddText(std::string_view utf8_text, const std::array<double, 3>& at, double height);
  std::uint64_t AddPolyfaceMesh(const std::vector<double>& xyz, const std::vector<std::int16_t>& faces);
  std::uint64_t Add3DFace(const std::array<double, 12>& corners);
  // A 2-D polyline at `elevation` through xy (2 per vertex): LWPOLYLINE from R14 (AC1014) on,
  // a 2-D POLYLINE with VERTEX records and SEQEND before.
  std::uint64_t Add2DPolyline(const std::vector<double>& xy, double elevation, bool closed);
  // A TEXT aligned middle-centre on `middle`, turned `rotation` radians.
  std::uint64_t AddMiddleText(std::string_view utf8_text, const std::array<double, 3>& middle, double height,
                              double rotation);

  std::uint64_t NextHandle() const { return next_handle_; }

 private:
  struct LayerRef {
    bool added = false;
    size_t index = 0;   // into records_ or added_layers_
  };
  struct NewEntity {
    enum class Kind { Point, Polyline3d, Text, Polyface, Face3d, Polyline2d, MiddleText } kind = Kind::Point;
    std::uint64_t handle = 0;     // first handle; vertices, faces and SEQEND follow in order
    std::string layer;            // raw (encoded) layer name
    std::vector<double> xyz;      // Polyline2d: x y per vertex
    std::vector<std::int16_t> faces;
    double elevation = 0;         // Polyline2d
    double rotation = 0;          // MiddleText, radians
    bool closed = false;          // Polyline2d
    std::string text;             // raw (encoded, control characters escaped)
    double height = 0;
  };

  void Index();
  void EnsureStructure();
  static Drawing FromBytes(std::string bytes);   // FromText without copying the bytes
  Record& LayerRecord(size_t i);
  const Record& LayerRecord(size_t i) const;
  std::uint64_t TakeHandles(std::uint64_t n);
  NewEntity& NewOnActiveLayer(NewEntity::Kind kind, std::uint64_t handles);
  void WriteTo(TagWriter& w);
  void WriteEntity(TagWriter& w, const NewEntity& e) const;
  void WriteEntityHead(TagWriter& w, const char* type, std::uint64_t handle, std::string_view owner,
                       const std::string& layer, const char* subclass) const;
  bool AtLeast(const char* version) const { return version_ >= version; }
  bool Lightweight() const { return AtLeast("AC1014"); }

  TagFile file_;
  std::string version_ = "AC1009";
  TextCodec codec_{"AC1009", "ANSI_1252"};
  bool subclasses_ = false;       // R13 and later: subclass markers and owners
  bool handles_ = false;          // entities carry handles
  size_t header_rec_ = 0;
  size_t layer_head_rec_ = 0;     // "0 TABLE / 2 LAYER"
  size_t layer_end_rec_ = 0;      // its "0 ENDTAB"
  size_t entities_end_rec_ = 0;   // "0 ENDSEC" of ENTITIES
  std::string layer_table_handle_;
  std::string model_space_;       // handle of *Model_Space's block record ("" when none)
  std::string new_layer_linetype_ = "Continuous";
  std::string plot_style_;        // 390 of layer "0", reused by new layers
  static constexpr std::uint64_t kLastHandle = UINT64_MAX;
  std::uint64_t next_handle_ = 1;   // the seed: above every handle in use
  std::uint64_t spare_next_ = 1;    // free handles below the seed: [spare_next_, spare_end_)
  std::uint64_t spare_end_ = 0;
  std::vector<LayerRef> layers_;
  std::vector<Record> added_layers_;
  std::vector<NewEntity> added_entities_;
};

// How a drawing is saved (the messages call it "the drawing").
fs::SaveOptions DrawingSave();

// Nearest ACI colour number (1..255) to an RGB colour.
int NearestColorIndex(int red, int green, int blue);

}  // namespace dvp::dxf
