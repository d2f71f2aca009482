/*
 * Each call is logged in a public list first and then answered from fields the test set
 * beforehand, so no real dialog or browser opens.
 */
#include "fake_gui_services.h"

#include <QFileDialog>
#include <QProgressBar>

void FakeGuiServices::ShowMessage(QWidget* parent, const QString& text) {
  messages.append(text);
  // A message shown without a bar adds no entry here, so the indexes of the two lists can drift
  // apart.
  if (const auto* bar = parent != nullptr ? parent->findChild<QProgressBar*>(
                                                QStringLiteral("ProgressBar1"))
                                          : nullptr) {
    bars_at_messages.append({bar->value(), bar->maximum()});
  }
}

bool FakeGuiServices::AskYesNo(QWidget*, const QString& text) {
  questions.append(text);
  return answers_yes;
}

void FakeGuiServices::ShowError(QWidget*, const QString& text) { errors.append(text); }

std::optional<QUrl> FakeGuiServices::ChooseFile(QFileDialog& dialog) {
  dialog_folders.append(dialog.directory().absolutePath());
  dialog_selections.append(dialog.selectedFiles().join(QLatin1Char('|')));
  if (file_answers.empty()) return std::nullopt;
  const bool chosen = file_answers.front().has_value();
  const QString path = file_answers.front().value_or(QString());
  file_answers.pop_front();
  if (!chosen) return std::nullopt;
  // fromEncoded keeps %B1 as a raw byte; fromLocalFile would take the percent sign literally.
  if (path.startsWith(QLatin1String("file:"))) return QUrl::fromEncoded(path.toLatin1());
  return QUrl::fromLocalFile(path);
}

bool FakeGuiServices::OpenUrl(const QUrl& url) {
  opened_urls.append(url);
  // The address is already logged, so it stays recorded even if this throws.
  if (on_open_url) on_open_url();
  return browser_starts;
}
