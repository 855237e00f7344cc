// SPDX-License-Identifier: GPL-3.0-or-later
// The open-file and save-file dialogs over the caller's record.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "dialogs/dialogs.h"
#include "dvp/files.h"
#include "view/control_widgets.h"

namespace dvq {

// Splits the text at each NUL and stops at the first empty part, so nothing after the double NUL
// is read. Parts are then taken in pairs of description and patterns; an odd last part has no
// patterns and is dropped.
QStringList NameFilters(const std::string& filter) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < filter.size()) {
    const std::size_t end = filter.find('\0', start);
    const std::string part = filter.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part.empty()) break;   // the extra NUL ends the list
    parts.push_back(part);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  QStringList out;
  // With parts {"Text Files (*.prn; *.txt)", "*.prn;*.txt"} this runs once; with three parts, the
  // third is skipped.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    QString description = QString::fromStdString(parts[i]).trimmed();
    // The description usually repeats its patterns in brackets; Qt reads the patterns from the
    // last brackets, separated by blanks.
    const int bracket = static_cast<int>(description.lastIndexOf(QLatin1Char('(')));
    // Drops the trailing bracketed group ("Text Files (*.prn; *.txt)" becomes "Text Files"),
    // because the brackets are rebuilt from the pattern part below. A description that starts with
    // '(' (bracket 0) is kept whole.
    if (bracket > 0 && description.endsWith(QLatin1Char(')'))) description = description.left(bracket).trimmed();
    QStringList patterns;
    // Empty pieces are skipped, so "*.prn;;*.txt;" gives "*.prn" and "*.txt", joined as "*.prn
    // *.txt".
    for (const QString& p : QString::fromStdString(parts[i + 1]).split(QLatin1Char(';'), Qt::SkipEmptyParts))
      patterns << p.trimmed();
    out << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return out;
}

namespace {

// The start folder is chosen in rising priority: the given default or the home folder, then the
// caller's initial folder, then (when saving) the caller's file name.
bool FileDialog(QWidget* parent, dvp::ui::OpenFileName& ofn, bool save, const std::string& defaultFolder) {
  // Where the caller says, else where the user's work is; never the program's working folder
  // (which may be the installation folder).
  QString start = QString::fromStdString(defaultFolder.empty() ? QDir::homePath().toStdString() : defaultFolder);
  if (!ofn.lpstrInitialDir.empty()) start = QString::fromStdString(dvp::fs::NativePath(ofn.lpstrInitialDir).string());
  // The caller's file name is the buffer up to its first NUL; a buffer with no NUL is taken whole.
  const std::string initial = ofn.lpstrFile.substr(0, ofn.lpstrFile.find('\0'));
  if (save && !initial.empty()) start = QString::fromStdString(dvp::fs::NativePath(initial).string());
  const QString title = ToQt(ofn.lpstrTitle.empty() ? (save ? "Save" : "Open") : ofn.lpstrTitle);
  QFileDialog dialog(parent, title, start);
  if (!parent) OwnTopLevel(&dialog);
  dialog.setObjectName(save ? QStringLiteral("SaveFileDialog") : QStringLiteral("OpenFileDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Only an open with OFN_FILEMUSTEXIST limits the choice to existing files; a save always allows
  // a new name.
  dialog.setFileMode(!save && (ofn.Flags & dvp::ui::OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                       : QFileDialog::AnyFile);
  const QStringList filters = NameFilters(ofn.lpstrFilter);
  // With no filter pairs, the dialog keeps Qt's default of showing every file.
  if (!filters.isEmpty()) dialog.setNameFilters(filters);

  // Loops so that a refused folder reopens the dialog; cancelling ends with false.
  while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    const std::string path = dialog.selectedFiles().front().toStdString();
    // A path needs room for its NUL too. With nMaxFile 260, a path of 259 characters passes and
    // one of 260 is refused. With nMaxFile 0, every path is refused.
    if (path.size() + 1 > ofn.nMaxFile) {
      MessageBox(parent,
                 "The path is longer than this dialog takes (" +
                     std::to_string(ofn.nMaxFile ? ofn.nMaxFile - 1 : 0) + " characters):\r\n" + path,
                 dvp::ui::vbOKOnly | dvp::ui::vbExclamation, dialog.windowTitle().toStdString());
      return false;
    }
    // Reopens the dialog rather than failing, so the user can pick another place.
    if ((ofn.Flags & dvp::ui::OFN_PATHMUSTEXIST) && !QFileInfo(QString::fromStdString(path)).dir().exists()) {
      MessageBox(parent, "The folder of " + path + " does not exist.", dvp::ui::vbOKOnly | dvp::ui::vbExclamation,
                 dialog.windowTitle().toStdString());
      continue;
    }
    // The buffer holds nMaxFile + 1 characters: the path, then NULs.
    ofn.lpstrFile = path + std::string(ofn.nMaxFile + 1 - path.size(), '\0');
    return true;
  }
  return false;
}

}  // namespace

bool OpenFileDialog(QWidget* parent, dvp::ui::OpenFileName& ofn, const std::string& folder) {
  return FileDialog(parent, ofn, false, folder);
}
bool SaveFileDialog(QWidget* parent, dvp::ui::OpenFileName& ofn, const std::string& folder) {
  return FileDialog(parent, ofn, true, folder);
}

}  // namespace dvq
