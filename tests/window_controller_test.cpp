#include "window_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "homepage_url.h"
#include "orbent/dump_record.h"
#include "orbent/memory_patch_job.h"
#include "orbent/patch_job.h"
#include "page_flow.h"
#include "patch_file_job.h"
#include "test_support.h"
#include "window_texts.h"

namespace orbent::ui {
namespace {

// A window that records what it is asked, one line a call, and answers the
// dialog and the browser as the case says.
class FakeView final : public WindowView {
 public:
  std::vector<std::string> log;
  std::string page = std::string(kTermsPage);
  std::optional<RomFile> chosen;  // the dialog's answer; nullopt: cancelled
  bool browser_starts = true;

  void ShowPage(std::string_view caption) override {
    page = caption;
    log.push_back("page " + page);
  }
  std::string PageShown() const override { return page; }
  void SetEnabled(std::string_view control, bool enabled) override {
    log.push_back(std::string(enabled ? "enable " : "disable ") + std::string(control));
  }
  void ShowRomPath(const std::string& path) override { log.push_back("edit " + path); }
  void ShowHotspot(bool shown) override {
    log.push_back(shown ? "hotspot shown" : "hotspot hidden");
  }
  void ShowMessage(std::string_view text) override {
    log.push_back("message " + std::string(text));
    positions_at_message.push_back(progress.positions.size());
  }
  // How many positions the bar had been told when each message showed.
  std::vector<std::size_t> positions_at_message;
  // The question box's texts, kept apart from `log`: whether the job asks
  // depends on the dump the build records, which the other tests leave
  // aside. Answered yes unless a test says no.
  std::vector<std::string> questions;
  bool answers_yes = true;
  bool AskYesNo(std::string_view text) override {
    questions.emplace_back(text);
    return answers_yes;
  }
  void ShowError(const std::exception& error) noexcept override {
    log.push_back(std::string("error ") + error.what());
  }
  void ShowUnknownError() noexcept override { log.push_back("unknown error"); }
  void Close() override { log.push_back("close"); }
  bool OpenBrowser(std::string_view url) override {
    log.push_back("browser " + std::string(url));
    return browser_starts;
  }
  std::optional<RomFile> ChooseFile(const std::string& start) override {
    log.push_back("dialog");
    dialog_starts.push_back(start);
    return chosen;
  }
  std::vector<std::string> dialog_starts;  // where each dialog opened
  void SetProgressMax(int32_t max) override {
    progress.SetMax(max);
    if (on_progress) on_progress();
  }
  void SetProgressPosition(int32_t position) override {
    progress.SetPosition(position);
    if (on_progress) on_progress();
  }
  testing::RecordingProgress progress;  // what the bar was told
  // What comes through while the job runs: at each report the bar hears, its
  // maximum included, as a window lets events through at each.
  std::function<void()> on_progress;
};

using Step = std::function<void(WindowController&, FakeView&)>;

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> expected;
};

const std::string kTerms(kTermsPage);
const std::string kNotice(kNoticePage);
const std::string kPatch(kPatchPage);

Step Do(void (WindowController::*handler)()) {
  return [handler](WindowController& c, FakeView&) { (c.*handler)(); };
}
Step OnPage(const std::string& caption) {
  return [caption](WindowController&, FakeView& v) { v.page = caption; };
}
Step TermsAtEnd() {
  return [](WindowController& c, FakeView&) { c.TermsPaneChanged({true, true}); };
}
Step Choose(std::optional<RomFile> rom) {
  return [rom](WindowController& c, FakeView& v) {
    v.chosen = rom;
    c.Button4Click();
  };
}
DroppedItem FileItem(RomFile rom) { return {DroppedItem::Kind::kFile, std::move(rom)}; }
DroppedItem FolderItem(std::string path) {
  return {DroppedItem::Kind::kFolder, {std::move(path)}};
}
Step Drop(RomFile rom) {
  return [rom](WindowController& c, FakeView&) { c.DropRom({FileItem(rom)}); };
}

Step GivenAtStart(DroppedItem given) {
  return [given](WindowController& c, FakeView&) { c.RomGivenAtStart(given); };
}
Step GivenAtStart(RomFile rom) { return GivenAtStart(FileItem(std::move(rom))); }

TEST(WindowControllerTest, DoesWhatEachEventAsks) {
  const std::string bad_name = "C:/롬/\xEF\xBF\xBD.gba";
  const Case cases[] = {
      {"the window opens on the terms",
       {Do(&WindowController::FormCreate)},
       {"page " + kTerms}},
      {"Agree, then OK, walks to the patch page",
       {Do(&WindowController::Button1Click), Do(&WindowController::Button3Click)},
       {"page " + kNotice, "page " + kPatch}},
      {"Disagree closes", {Do(&WindowController::Button2Click)}, {"close"}},
      {"the terms' end enables Agree and Disagree once",
       {TermsAtEnd(), TermsAtEnd()},
       {"enable Button1", "enable Button2"}},
      {"the terms' end changes nothing once the window closes",
       {Do(&WindowController::FormClose), TermsAtEnd()},
       {}},
      {"a chosen ROM shows and enables Patch",
       {Choose(RomFile{"/roms/a.gba"})},
       {"dialog", "edit /roms/a.gba", "enable Button5"}},
      {"a cancelled dialog changes nothing", {Choose(std::nullopt)}, {"dialog"}},
      {"a name the engine cannot be given is shown and refused",
       {Choose(RomFile{bad_name, false})},
       {"dialog", "edit " + bad_name, "disable Button5",
        "message " + std::string(kUnusableNameMessage)}},
      {"a drop on the patch page is taken",
       {OnPage(kPatch), Drop(RomFile{"/roms/b.gba"})},
       {"edit /roms/b.gba", "enable Button5"}},
      {"a drop on the terms is ignored",
       {OnPage(kTerms), Drop(RomFile{"/roms/b.gba"})},
       {}},
      {"a drop on the notice is ignored",
       {OnPage(kNotice), Drop(RomFile{"/roms/b.gba"})},
       {}},
      {"a ROM given at start waits for the patch page",
       {GivenAtStart(RomFile{"/roms/c.gba"}), Do(&WindowController::FormCreate),
        Do(&WindowController::Button1Click), Do(&WindowController::Button3Click)},
       {"page " + kTerms, "page " + kNotice, "page " + kPatch, "edit /roms/c.gba",
        "enable Button5"}},
      {"a ROM chosen later replaces the one given at start",
       {GivenAtStart(RomFile{"/roms/c.gba"}), Do(&WindowController::Button3Click),
        Choose(RomFile{"/roms/a.gba"})},
       {"page " + kPatch, "edit /roms/c.gba", "enable Button5", "dialog",
        "edit /roms/a.gba", "enable Button5"}},
      {"a ROM given at start with a name the engine cannot be given is refused there",
       {GivenAtStart(RomFile{bad_name, false}), Do(&WindowController::Button1Click),
        Do(&WindowController::Button3Click)},
       {"page " + kNotice, "page " + kPatch, "edit " + bad_name, "disable Button5",
        "message " + std::string(kUnusableNameMessage)}},
      {"a folder given at start is ignored",
       {GivenAtStart(FolderItem("/roms")), Do(&WindowController::Button1Click),
        Do(&WindowController::Button3Click)},
       {"page " + kNotice, "page " + kPatch}},
      {"what names no file, given at start, is ignored",
       {GivenAtStart(DroppedItem{DroppedItem::Kind::kNoFile, {}}), OnPage(kPatch),
        Do(&WindowController::Button3Click)},
       {"page " + kPatch}},
      {"a ROM given while the patch page shows is taken at once",
       {OnPage(kPatch), GivenAtStart(RomFile{"/roms/c.gba"})},
       {"edit /roms/c.gba", "enable Button5"}},
      {"the hotspot's frame follows the pointer strictly inside",
       {[](WindowController& c, FakeView&) {
         c.Image1MouseMove({10, 20, 30, 40}, 11, 21);
         c.Image1MouseMove({10, 20, 30, 40}, 10, 21);
       }},
       {"hotspot shown", "hotspot hidden"}},
      {"the hotspot opens the homepage",
       {Do(&WindowController::Shape1MouseDown)},
       {"browser " + std::string(HomepageUrl)}},
      {"no browser: a message",
       {[](WindowController& c, FakeView& v) {
         v.browser_starts = false;
         c.Shape1MouseDown();
       }},
       {"browser " + std::string(HomepageUrl),
        "message " + std::string(kBrowserFailedMessage)}},
      {"a failing handler ends in the error box",
       {[](WindowController& c, FakeView&) {
         c.Run([&c] {
           c.Button1Click();
           throw std::runtime_error("읽을 수 없습니다");
         });
       }},
       {"page " + kNotice, "error 읽을 수 없습니다"}},
      {"a failure without a message ends in the error box too",
       {[](WindowController& c, FakeView&) { c.Run([] { throw 7; }); }},
       {"unknown error"}},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    FakeView view;
    WindowController controller(view);
    for (const Step& step : test_case.steps) step(controller, view);
    EXPECT_EQ(view.log, test_case.expected);
  }
}

// The terms gate opens on a text the user scrolled through to its last line,
// not on a pane whose text fits (or is not laid out yet), however often the
// window measures it.
TEST(WindowControllerTest, TheTermsGateOpensOnlyOnAScrolledTextsLastLine) {
  const struct {
    const char* name;
    TermsPaneState pane;
    bool opens;
  } cases[] = {
      {"scrolled to the last line", {true, true}, true},
      {"scrolling, the last line hidden", {true, false}, false},
      {"a text that fits, its last line shown", {false, true}, false},
      {"a pane not laid out", {false, false}, false},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    FakeView view;
    WindowController controller(view);
    for (int i = 0; i < 3; ++i) controller.TermsPaneChanged(test_case.pane);
    EXPECT_EQ(!controller.TermsGateWaiting(), test_case.opens);
    EXPECT_EQ(view.log, test_case.opens ? (std::vector<std::string>{"enable Button1",
                                                                    "enable Button2"})
                                        : std::vector<std::string>{});
  }
}

// Only a single file makes a ROM of a drop: the window may show, while the
// drag is over it, the answer that the drop will have.
TEST(WindowControllerTest, ADropIsARomOnlyWhenItIsOneFile) {
  const DroppedItem web{DroppedItem::Kind::kNoFile, {}};
  const struct {
    const char* name;
    std::vector<DroppedItem> dropped;
    bool taken;
  } cases[] = {
      {"one file", {FileItem(RomFile{"/roms/a.gba"})}, true},
      {"two files",
       {FileItem(RomFile{"/roms/a.gba"}), FileItem(RomFile{"/roms/b.gba"})},
       false},
      {"a folder", {FolderItem("/roms")}, false},
      {"a file and a folder",
       {FileItem(RomFile{"/roms/a.gba"}), FolderItem("/roms")},
       false},
      {"a web address", {web}, false},
      {"nothing", {}, false},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    FakeView view;
    WindowController controller(view);
    view.page = kPatch;
    const std::optional<RomFile> rom = controller.DroppedRom(test_case.dropped);
    ASSERT_EQ(rom.has_value(), test_case.taken);
    controller.DropRom(test_case.dropped);
    const std::vector<std::string> expected =
        test_case.taken ? std::vector<std::string>{"edit " + rom->path, "enable Button5"}
                        : std::vector<std::string>{};
    EXPECT_EQ(view.log, expected);
    // Refused on the other pages, whatever it is.
    view.page = kNotice;
    EXPECT_FALSE(controller.DroppedRom(test_case.dropped));
  }
}

// Browse opens at the ROM the window took last, however it came, and not at
// one it refused or at what a field shows.
TEST(WindowControllerTest, TheDialogOpensAtTheRomTakenLast) {
  const std::string bad_name = "C:/롬/\xEF\xBF\xBD.gba";
  const Step browse = Choose(std::nullopt);
  const struct {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> starts;
  } cases[] = {
      {"at first, where the dialog opens by itself", {browse}, {""}},
      {"after a choice, at it, and again after a cancel",
       {Choose(RomFile{"/roms/a.gba"}), browse, browse},
       {"", "/roms/a.gba", "/roms/a.gba"}},
      {"after a drop, at the dropped ROM",
       {OnPage(kPatch), Choose(RomFile{"/roms/a.gba"}), Drop(RomFile{"/roms/b.gba"}),
        browse},
       {"", "/roms/b.gba"}},
      {"a drop that was refused moves it nowhere",
       {Choose(RomFile{"/roms/a.gba"}), OnPage(kNotice), Drop(RomFile{"/roms/b.gba"}),
        OnPage(kPatch), browse},
       {"", "/roms/a.gba"}},
      {"a ROM given at start, once the patch page took it",
       {GivenAtStart(RomFile{"/roms/c.gba"}), Do(&WindowController::Button3Click),
        browse},
       {"/roms/c.gba"}},
      {"a name the engine cannot be given, as shown, so its folder is found",
       {Choose(RomFile{bad_name, false}), browse},
       {"", bad_name}},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    FakeView view;
    WindowController controller(view);
    for (const Step& step : test_case.steps) step(controller, view);
    EXPECT_EQ(view.dialog_starts, test_case.starts);
  }
}

TEST(WindowControllerTest, PatchOutcomesDecideWhetherTheWindowStays) {
  struct PatchCase {
    const char* name;
    const char* title;    // the ROM's header title
    bool output_blocked;  // a folder where the patched copy goes
    bool closes;
    bool error;
  };
  const PatchCase cases[] = {
      {"Finished: Patch disabled and the window closes", "MARLOCKVESTA", false, true,
       false},
      {"WrongRom: the window stays", "SOMEOTHERGAME", false, false, false},
      {"a failed job: the error box, and the window stays", "MARLOCKVESTA", true, false,
       true},
  };
  for (const PatchCase& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    testing::ScratchDir work;
    testing::ScratchDir tmp;
    testing::TmpDirOverride tmp_override{tmp.path()};
    const std::string rom = work / "롬.gba";
    testing::WriteFile(rom, testing::MakeRom(test_case.title, 8 * 1024 * 1024));
    if (test_case.output_blocked) {
      std::filesystem::create_directory(
          testing::PathOf(work / std::string(PatchedRomFileName)));
    }
    FakeView view;
    WindowController controller(view);
    view.page = kPatch;
    controller.DropRom({FileItem(RomFile{rom})});
    view.log.clear();

    controller.Run([&controller] { controller.Button5Click(); });

    const std::vector<std::string>& log = view.log;
    const bool closed = !log.empty() && log.back() == "close";
    EXPECT_EQ(closed, test_case.closes);
    if (test_case.closes) {
      ASSERT_GE(log.size(), 2u);
      EXPECT_EQ(log[log.size() - 2], "disable Button5");
    }
    EXPECT_EQ(!log.empty() && log.back().starts_with("error "), test_case.error);
    if (!test_case.error) {
      // The job tells the user its outcome, with its own message.
      EXPECT_EQ(std::count_if(
                    log.begin(), log.end(),
                    [](const std::string& line) { return line.starts_with("message "); }),
                1);
    }
    EXPECT_EQ(controller.RomPath(), rom);
  }
}

// A ROM with the right title that is not the dump the build records: the
// window shows what was found and asks, once, whether to patch it anyway.
// Yes patches it and closes the window; no writes nothing, says nothing
// more, and leaves the window on the patch page for another choice.
TEST(WindowControllerTest, ARomThatIsNotTheRecordedDumpIsPatchedOnlyAfterAYes) {
  const std::optional<DumpRecord> record = EmbeddedDumpRecord();
  if (!record) GTEST_SKIP() << "this build records no dump: it asks nothing of a ROM";
  // No dump of the game is 4 KiB long.
  const testing::Bytes bytes = testing::MakeRom("MARLOCKVESTA", 4096);
  const std::string question = DifferentDumpFinding(FiguresOf(bytes), record->original) +
                               "\n\n" + std::string(kPatchAnywayQuestion);
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "answered yes" : "answered no");
    testing::ScratchDir work;
    testing::ScratchDir tmp;
    testing::TmpDirOverride tmp_override{tmp.path()};
    const std::string rom = work / "롬.gba";
    testing::WriteFile(rom, bytes);
    FakeView view;
    view.answers_yes = yes;
    WindowController controller(view);
    view.page = kPatch;
    controller.DropRom({FileItem(RomFile{rom})});
    view.log.clear();

    controller.Run([&controller] { controller.Button5Click(); });

    EXPECT_EQ(view.questions, std::vector<std::string>{question});
    const std::string output = work / std::string(PatchedRomFileName);
    if (yes) {
      EXPECT_EQ(view.log,
                (std::vector<std::string>{
                    "message " + std::string(kPatchSucceededMessage) + "\n" + output,
                    "disable Button5", "close"}));
      EXPECT_TRUE(testing::Exists(output));
    } else {
      // No message, Patch left enabled, no close.
      EXPECT_EQ(view.log, std::vector<std::string>{});
      EXPECT_EQ(testing::ListDir(work.path()), std::vector<std::string>{"롬.gba"});
      // The window takes another ROM, as after any refusal.
      Choose(RomFile{"/roms/a.gba"})(controller, view);
      EXPECT_EQ(view.log, (std::vector<std::string>{"dialog", "edit /roms/a.gba",
                                                    "enable Button5"}));
    }
    EXPECT_TRUE(testing::ReadFile(rom) == bytes);
  }
}

// A ROM of the right game in a scratch folder, the engine's temporary files
// in another; the controller has taken the ROM on the patch page. The job
// patches it with a patch of the scene's own, whatever the build carries:
// `patch`, by default thousands of records through an image grown to 12 MiB,
// as a translation's, so the job reports far more positions than a bar
// shows. `job` is the job on files unless a test gives another.
struct PatchScene {
  testing::ScratchDir work;
  testing::ScratchDir tmp;
  testing::TmpDirOverride tmp_override{tmp.path()};
  std::string rom = work / "롬.gba";
  testing::ScratchDir patches;
  std::string patch_path = patches / "patch.cpf";
  FakeView view;
  WindowController controller;

  explicit PatchScene(const testing::Bytes& patch = testing::MakeSpreadCpf(12 << 20,
                                                                           2000),
                      WindowController::PatchJob job = nullptr)
      : controller(view, job ? std::move(job) : testing::PatchFileJob(patch_path)) {
    testing::WriteFile(rom, testing::MakeRom("MARLOCKVESTA", 8 * 1024 * 1024));
    testing::WriteFile(patch_path, patch);
    view.page = kPatch;
    controller.DropRom({FileItem(RomFile{rom})});
  }
  // The job the controller runs, run without it.
  PatchJobOutcome RunJob(ProgressSink& progress, MessageSink& messages) const {
    return testing::PatchFileJob(patch_path)(rom, progress, messages);
  }
};

TEST(WindowControllerTest, TheBarMovesByWholePercentsAndIsUpToDateForTheMessage) {
  // What the engine reports for this ROM, every record.
  testing::RecordingProgress engine;
  {
    PatchScene reference;
    testing::RecordingMessages ignored;
    ASSERT_EQ(reference.RunJob(engine, ignored), PatchJobOutcome::Finished);
  }
  ASSERT_EQ(engine.maxima.size(), 1u);
  const int32_t max = engine.maxima.front();
  const auto percents_of = [max](const std::vector<int32_t>& positions) {
    std::vector<int> percents;
    for (const int32_t p : positions) percents.push_back(ProgressPercent(p, max));
    return percents;
  };
  std::vector<int> engine_percents = percents_of(engine.positions);
  engine_percents.erase(std::unique(engine_percents.begin(), engine_percents.end()),
                        engine_percents.end());
  ASSERT_GT(engine.positions.size(), 1000u) << "a job that reports few positions shows "
                                               "nothing here";

  PatchScene scene;
  scene.controller.Run([&scene] { scene.controller.Button5Click(); });

  const testing::RecordingProgress& bar = scene.view.progress;
  EXPECT_EQ(bar.maxima, engine.maxima);
  ASSERT_FALSE(bar.positions.empty());
  // Every percent the job passed through, each once; the last position the
  // engine reported, before the success message.
  std::vector<int32_t> first_of_each = bar.positions;
  if (first_of_each.size() > 1 && ProgressPercent(first_of_each.back(), max) ==
                                      ProgressPercent(first_of_each.end()[-2], max)) {
    first_of_each.pop_back();
  }
  EXPECT_EQ(percents_of(first_of_each), engine_percents);
  EXPECT_LE(bar.positions.size(), 102u);
  EXPECT_TRUE(std::is_sorted(bar.positions.begin(), bar.positions.end()));
  EXPECT_EQ(bar.positions.back(), engine.positions.back());
  EXPECT_EQ(bar.positions.back(), max) << "not full when the job said it was done";
  EXPECT_EQ(scene.view.positions_at_message,
            std::vector<std::size_t>{bar.positions.size()});
}

// Whatever the patch, the bar stands at its maximum when the success message
// shows: the job on files, as the windows run it, and the job in memory, as
// the web page runs it (its caller shows the message once the output is
// saved). However few records a patch has, the last position the job
// reports is the maximum itself.
TEST(WindowControllerTest, TheBarIsFullWhenTheSuccessMessageShowsWhateverThePatch) {
  std::vector<testing::TestRecord> nine;
  for (uint32_t i = 1; i <= 9; ++i) nine.push_back({i * 0x1A0000, {0xB0, 0x9D}});
  const struct {
    const char* name;
    testing::Bytes patch;
  } shapes[] = {
      {"no records, the image cut to 4 MiB", testing::MakeCpf(4 << 20, {})},
      {"one record", testing::MakeCpf(8 << 20, {{0x100000, {1, 2, 3, 4, 5, 6, 7, 8}}})},
      {"nine records, the image grown to 16 MiB", testing::MakeCpf(16 << 20, nine)},
      {"thousands of records, the image grown to 12 MiB",
       testing::MakeSpreadCpf(12 << 20, 5000)},
  };
  const auto in_memory = [](const testing::Bytes& patch) -> WindowController::PatchJob {
    return [patch](const std::string& rom_path, ProgressSink& progress,
                   MessageSink& messages) {
      MemoryPatchJobOptions options;
      options.patch = patch;
      const MemoryPatchJobResult result =
          RunPatchJobInMemory(testing::ReadFile(rom_path), progress, messages, options);
      if (result.outcome == PatchJobOutcome::Finished) {
        messages.ShowMessage(PatchSucceededText(rom_path, std::nullopt));
      }
      return result.outcome;
    };
  };
  for (const auto& shape : shapes) {
    for (const bool on_files : {true, false}) {
      SCOPED_TRACE(std::string(shape.name) + (on_files ? ", on files" : ", in memory"));
      PatchScene scene(shape.patch, on_files ? nullptr : in_memory(shape.patch));
      scene.view.log.clear();

      scene.controller.Run([&scene] { scene.controller.Button5Click(); });

      const testing::RecordingProgress& bar = scene.view.progress;
      const auto patch_size = static_cast<int32_t>(shape.patch.size());
      EXPECT_EQ(bar.maxima, std::vector<int32_t>{patch_size});
      ASSERT_EQ(scene.view.positions_at_message.size(), 1u);
      // The position the bar had been told last when the message showed;
      // -1: none, the bar never moved.
      const std::size_t told = scene.view.positions_at_message.front();
      EXPECT_EQ(told > 0 ? bar.positions[told - 1] : -1, patch_size);
      EXPECT_EQ(bar.positions.size(), told) << "the bar moved after the message";
      EXPECT_EQ(scene.view.log.back(), "close");
    }
  }
}

// The ROM of PatchScene in a folder of its own, with the same name and title
// as the scene's but other bytes past the header: patched in the scene's
// place, it would make another output.
struct OtherRom {
  testing::ScratchDir folder;
  std::string path = folder / "롬.gba";
  testing::Bytes bytes = testing::MakeRom("MARLOCKVESTA", 8 * 1024 * 1024);

  OtherRom() {
    for (std::size_t i = 0xC0; i < bytes.size(); ++i) bytes[i] ^= 0xFF;
    testing::WriteFile(path, bytes);
  }
};

// What the job makes of PatchScene's ROM when nothing comes between.
testing::Bytes UndisturbedOutput() {
  PatchScene reference;
  testing::RecordingProgress progress;
  testing::RecordingMessages messages;
  EXPECT_EQ(reference.RunJob(progress, messages), PatchJobOutcome::Finished);
  return testing::ReadFile(reference.work / std::string(PatchedRomFileName));
}

// What a window can let through while the job holds its thread: a drop the
// toolkit does not count as input, a screen reader's press of a button or of
// the homepage corner, a close from the system or another program. Each is
// refused: the job patches the ROM it started with, the window shows and
// opens nothing it was not showing, and the job ends as it would have
// anyway. Once the job has ended the same request is done as usual.
TEST(WindowControllerTest, NothingAskedWhileTheJobRunsIsDone) {
  const testing::Bytes expected = UndisturbedOutput();
  ASSERT_FALSE(expected.empty());
  const OtherRom other;
  const RomFile other_rom{other.path};
  struct Request {
    const char* name;
    Step step;
    std::vector<std::string> once_ended;  // what it does after the job
  };
  const Request requests[] = {
      {"a drop of another ROM",
       Drop(other_rom),
       {"edit " + other.path, "enable Button5"}},
      {"Browse, answered with another ROM",
       Choose(other_rom),
       {"dialog", "edit " + other.path, "enable Button5"}},
      {"Agree pressed by a screen reader",
       Do(&WindowController::Button1Click),
       {"page " + kNotice}},
      {"Disagree pressed by a screen reader",
       Do(&WindowController::Button2Click),
       {"close"}},
      {"OK pressed by a screen reader",
       Do(&WindowController::Button3Click),
       {"page " + kPatch}},
      {"the homepage asked for, with no browser to show it",
       [](WindowController& c, FakeView& v) {
         v.browser_starts = false;
         c.Shape1MouseDown();
       },
       {"browser " + std::string(HomepageUrl),
        "message " + std::string(kBrowserFailedMessage)}},
      {"a close",
       [](WindowController& c, FakeView& v) {
         if (c.MayClose()) v.log.push_back("closing");
       },
       {"closing"}},
  };
  for (const Request& request : requests) {
    for (const bool fails : {false, true}) {
      SCOPED_TRACE(std::string(request.name) +
                   (fails ? ", in a job that fails midway" : ", in a job that finishes"));
      PatchScene scene;
      scene.view.log.clear();
      int asked_while_running = 0;
      scene.view.on_progress = [&] {
        if (!scene.controller.JobRunning()) return;
        ++asked_while_running;
        request.step(scene.controller, scene.view);
        if (fails && asked_while_running == 3) throw std::runtime_error("쓸 수 없습니다");
      };

      scene.controller.Run([&scene] { scene.controller.Button5Click(); });

      // Asked at the bar's maximum, before the ROM is opened, and at every
      // position after.
      EXPECT_GT(asked_while_running, 2);
      const std::string output = scene.work / std::string(PatchedRomFileName);
      if (fails) {
        EXPECT_EQ(scene.view.log, std::vector<std::string>{"error 쓸 수 없습니다"});
      } else {
        EXPECT_EQ(scene.view.log,
                  (std::vector<std::string>{
                      "message " + std::string(kPatchSucceededMessage) + "\n" + output,
                      "disable Button5", "close"}));
        EXPECT_TRUE(testing::ReadFile(output) == expected)
            << "not the first ROM's output";
      }
      EXPECT_EQ(testing::ListDir(other.folder.path()),
                std::vector<std::string>{"롬.gba"});
      EXPECT_TRUE(testing::ReadFile(other.path) == other.bytes);
      EXPECT_EQ(scene.controller.RomPath(), scene.rom);

      // After a job that leaves the window, the request is done as usual.
      // After one that finished, the window is closing: what still arrives
      // (a screen reader's action queued during the job) is refused, and
      // only a close goes through.
      scene.view.on_progress = nullptr;
      scene.view.log.clear();
      request.step(scene.controller, scene.view);
      if (fails) {
        EXPECT_EQ(scene.view.log, request.once_ended);
      } else {
        EXPECT_EQ(scene.view.log,
                  request.once_ended == std::vector<std::string>{"closing"}
                      ? request.once_ended
                      : std::vector<std::string>{});
      }
    }
  }
}

TEST(WindowControllerTest, PatchPressedWhileTheJobRunsStartsNoSecondJob) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "a job that fails midway" : "a job that finishes");
    PatchScene scene;
    std::vector<bool> running;
    scene.view.on_progress = [&scene, &running, fails] {
      running.push_back(scene.controller.JobRunning());
      scene.controller.Button5Click();
      if (fails && running.size() == 3) throw std::runtime_error("쓸 수 없습니다");
    };
    scene.controller.Run([&scene] { scene.controller.Button5Click(); });

    EXPECT_EQ(scene.view.progress.maxima.size(), 1u);
    ASSERT_GE(running.size(), 3u);
    EXPECT_EQ(std::count(running.begin(), running.end(), true),
              static_cast<std::ptrdiff_t>(running.size()));
    EXPECT_FALSE(scene.controller.JobRunning());
    EXPECT_EQ(scene.view.positions_at_message.size(), fails ? 0u : 1u);
    EXPECT_EQ(scene.view.log.back(), fails ? "error 쓸 수 없습니다" : "close");
  }
}

}  // namespace
}  // namespace orbent::ui
