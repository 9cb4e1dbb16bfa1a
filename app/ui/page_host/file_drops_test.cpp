#include "ui/page_host/file_drops.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace tavro::app::ui {
namespace {

struct Delivered {
  std::string name;
  nlohmann::json payload;
};

class FileDropsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("file-drops-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_ / "a folder");
    std::ofstream(folder_ / "terms.csv") << "Tavro,타브로\n";
    view_.resize(300, 200);
    view_.setAcceptDrops(true);
    drops_ = new FileDrops({.window = "settings",
                            .picked = &picked_,
                            .deliver =
                                [this](const std::string& name, const std::string& payload) {
                                  seen_.push_back({name, nlohmann::json::parse(payload)});
                                }},
                           &view_);
    drops_->watch(&view_);
    child_ = new QWidget(&view_);  // made after watch(), as the web engine makes its own
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  static QMimeData* files(const std::vector<std::string>& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const auto& p : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(p)));
    data->setUrls(urls);
    return data;
  }
  bool send(QWidget* to, QEvent& event) { return QCoreApplication::sendEvent(to, &event) && event.isAccepted(); }

  std::filesystem::path folder_;
  QWidget view_;
  QWidget* child_ = nullptr;
  FileDrops* drops_ = nullptr;
  core::PickedPaths picked_;
  std::vector<Delivered> seen_;
};

TEST_F(FileDropsTest, ADragOfFilesBecomesThePagesEventsAndTheDropIsRememberedAsAPick) {
  const std::string csv = (folder_ / "terms.csv").string();
  const std::string dir = (folder_ / "a folder").string();
  std::unique_ptr<QMimeData> data(files({csv, dir}));
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  EXPECT_TRUE(send(child_, enter));
  QDragMoveEvent move(QPoint(20, 20), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  EXPECT_TRUE(send(child_, move));
  EXPECT_FALSE(picked_.picked_path("settings", csv));  // hovering picks nothing
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  EXPECT_TRUE(send(child_, drop));

  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[0].name, "drag-enter");
  EXPECT_EQ(seen_[1].name, "drag-drop");
  const nlohmann::json expected = {{"paths", {csv, dir}}, {"folders", {dir}}};
  EXPECT_EQ(seen_[0].payload, expected);
  EXPECT_EQ(seen_[1].payload, expected);
  EXPECT_TRUE(picked_.picked_path("settings", csv));
  EXPECT_FALSE(picked_.picked_path("captions", csv));
}

TEST_F(FileDropsTest, ADragThatLeavesSaysSoAndADragWithoutFilesIsTheEnginesOwn) {
  std::unique_ptr<QMimeData> data(files({(folder_ / "terms.csv").string()}));
  QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  send(&view_, enter);
  QDragLeaveEvent leave;
  send(&view_, leave);
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[1].name, "drag-leave");
  EXPECT_TRUE(seen_[1].payload.is_null());

  seen_.clear();
  QMimeData text;
  text.setText("a word");
  QDragEnterEvent words(QPoint(1, 1), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  send(&view_, words);
  QDropEvent dropped(QPointF(1, 1), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  send(&view_, dropped);
  QDragLeaveEvent after;
  send(&view_, after);
  EXPECT_TRUE(seen_.empty());
}

TEST(FileDropRule, OnlyAbsolutePathsWithoutControlCharactersAreRemembered) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"/home/u/terms.csv", true},       {"/home/u/용어 목록.xlsx", true}, {"relative/terms.csv", false},   {"", false},
      {"/home/u/two\nlines.csv", false}, {"/home/u/tab\tname.csv", false}, {"/home/u/bell\x7f.csv", false},
  };
  for (const auto& [path, remembered] : cases) EXPECT_EQ(drop_path_remembered(path), remembered) << path;
}

}  // namespace
}  // namespace tavro::app::ui
