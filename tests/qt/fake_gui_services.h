#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

#include "gui_services.h"

// Answers in the user's place and records what the window asked for.
class FakeGuiServices final : public orbent::gui::GuiServices {
 public:
  // Answers for the file dialog, used in order; with none left the user
  // cancels. A path, or an encoded address ("file:///…%B1…") for names that
  // are not UTF-8.
  std::deque<std::optional<QString>> file_answers;
  // Whether a browser can be started.
  bool browser_starts = true;
  // Run on each OpenUrl, e.g. to throw.
  std::function<void()> on_open_url;

  // The question box's answer: yes unless a test says no, so that a test of
  // something else patches its ROM whatever dump the build records.
  bool answers_yes = true;

  QStringList messages;  // texts shown in the message box
  // ProgressBar1's value and maximum when each message showed.
  QList<std::pair<int, int>> bars_at_messages;
  QStringList questions;          // texts shown in the question box
  QStringList errors;             // texts shown in the error box
  QList<QUrl> opened_urls;        // every OpenUrl call
  QStringList dialog_folders;     // the dialog's folder at each run
  QStringList dialog_selections;  // the dialog's preselected names at each run

  void ShowMessage(QWidget* parent, const QString& text) override;
  bool AskYesNo(QWidget* parent, const QString& text) override;
  void ShowError(QWidget* parent, const QString& text) override;
  std::optional<QUrl> ChooseFile(QFileDialog& dialog) override;
  bool OpenUrl(const QUrl& url) override;
};
