// The list controls' model under Qt's model tester while it is filled,
// edited and cleared: every change it announces is the change it makes.
#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <memory>

#include "window_fixture.h"

namespace {

// The tester reports in the "qt.modeltest" category; anything it says
// there is a broken promise of the model.
QStringList g_reports;

void CollectReports(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtDebugMsg && context.category &&
      QString(context.category).startsWith("qt.modeltest"))
    g_reports << message;
}

class ModelTesterScope {
 public:
  ModelTesterScope() {
    g_reports.clear();
    previous_ = qInstallMessageHandler(CollectReports);
  }
  ~ModelTesterScope() { qInstallMessageHandler(previous_); }

  void Watch(QAbstractItemModel* model) {
    testers_.push_back(std::make_unique<QAbstractItemModelTester>(
        model, QAbstractItemModelTester::FailureReportingMode::Warning));
  }

 private:
  QtMessageHandler previous_;
  std::vector<std::unique_ptr<QAbstractItemModelTester>> testers_;
};

}  // namespace

TEST(NameListModel, AnnouncesExactlyWhatItsListDoes) {
  NameListModel model;
  ModelTesterScope scope;
  scope.Watch(&model);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

  EXPECT_EQ(model.Add("Miri"), 0);
  EXPECT_EQ(model.Add("arn"), 0);
  // What the list refuses, the model does not announce.
  EXPECT_EQ(model.Add("ARN"), -1);
  EXPECT_EQ(model.Add(""), -1);
  EXPECT_EQ(model.Add("bad\nname"), -1);
  EXPECT_EQ(inserted.count(), 2);

  EXPECT_EQ(model.AddMany({"Zed", "bob", "MIRI", ""}), 2u);
  EXPECT_EQ(model.AddMany({"Solo"}), 1u);
  EXPECT_EQ(model.AddMany({"solo"}), 0u);
  EXPECT_EQ(model.rowCount(), 5);

  model.Replace(0, "Aaron");
  model.Replace(1, "ZED");  // held elsewhere: refused, nothing announced
  model.Replace(2, "");
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole).toString(), "Aaron");

  model.Remove(1);
  model.Remove(99);
  EXPECT_EQ(model.rowCount(), 4);
  model.Clear();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.Add("Again"), 0);
  EXPECT_TRUE(g_reports.isEmpty()) << g_reports.join("\n").toStdString();
}

// The rows of a model: the names it shows.
QStringList Rows(const NameListModel& model) {
  QStringList rows;
  for (int row = 0; row < model.rowCount(); ++row)
    rows << model.data(model.index(row), Qt::DisplayRole).toString();
  return rows;
}

// Filtered, the model shows the names the filter lets through and announces
// each change to them: names added, edited and removed, shown or hidden.
TEST(NameListModel, AFilteredModelShowsAndAnnouncesTheNamesItLetsThrough) {
  NameListModel model;
  model.AddMany({"Arn", "Barnaby", "Cat", "Darn", "Eve"});
  ModelTesterScope scope;
  scope.Watch(&model);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

  model.Show(gamefiles::NameFilter("ARN"), {0, 1, 3});
  EXPECT_EQ(Rows(model), (QStringList{"Arn", "Barnaby", "Darn"}));
  EXPECT_EQ(model.RowOf(3), 2);
  EXPECT_EQ(model.RowOf(2), -1);

  EXPECT_EQ(model.Add("Carnival"), 2);  // shown, between Barnaby and Darn
  EXPECT_EQ(model.Add("Bob"), 2);       // hidden: the rows after it only move
  EXPECT_EQ(inserted.count(), 1);
  EXPECT_EQ(Rows(model), (QStringList{"Arn", "Barnaby", "Carnival", "Darn"}));
  EXPECT_EQ(model.IndexAt(3), 5);

  model.Replace(0, "Abe");        // shown, no longer matches: gone
  model.Replace(2, "Barney");     // hidden, now matches: shown
  model.Replace(1, "Barnabas");   // shown and still matching
  EXPECT_EQ(Rows(model), (QStringList{"Barnabas", "Barney", "Carnival", "Darn"}));
  model.Remove(4);  // Cat, hidden
  model.Remove(3);  // Carnival, shown
  EXPECT_EQ(Rows(model), (QStringList{"Barnabas", "Barney", "Darn"}));
  EXPECT_EQ(removed.count(), 2);  // Abe and Carnival

  // A merge shows the new names the filter lets through, and every name
  // where it stands now.
  EXPECT_EQ(model.AddMany({"Aarn", "Zed", "Yarnell"}), 3u);
  EXPECT_EQ(Rows(model), (QStringList{"Aarn", "Barnabas", "Barney", "Darn", "Yarnell"}));
  EXPECT_EQ(model.Names().Count(), 8);

  model.Show(gamefiles::NameFilter(), {});
  EXPECT_EQ(model.rowCount(), 8);
  model.Show(gamefiles::NameFilter("zz"), {});
  model.Clear();
  EXPECT_EQ(model.Add("Zzyzx"), 0);
  EXPECT_EQ(Rows(model), QStringList{"Zzyzx"});
  EXPECT_TRUE(g_reports.isEmpty()) << g_reports.join("\n").toStdString();
}

// The three lists of the window while a user loads, edits, removes, imports,
// switches server and builds.
TEST_F(WindowTest, ListModelsKeepTheirPromisesInUse) {
  AddCharacter("Soandso", "zeta", {"Arn", "Bob"}, {"Grub"});
  AddCharacter("Miri", "zeta", {"Cat"});
  AddCharacter("Other", "kael", {"Kaelfriend"});
  Start("zeta_Soandso");
  ModelTesterScope scope;
  for (NameListBox* list : {fMain->cFriends, fMain->cIgnored, fMain->cImport})
    scope.Watch(list->model());

  AnswerEdit("Cedric");
  Click(fMain->bAddF);
  ClickRow(fMain->cFriends, 0);
  AnswerEdit("Aaron");
  Click(fMain->bEditF);
  ClickRow(fMain->cIgnored, 0);
  Click(fMain->bDelG);
  ClickRow(fMain->cImport, fMain->cImport->IndexOf("Grub"));
  Click(fMain->bImpG);
  Click(fMain->bCancel);
  ChooseEntry("zeta: All Characters");
  ChooseEntry("kael_Other");
  WhenShown(fBuild, [] { QTest::mouseClick(fBuild->bOK, Qt::LeftButton); });
  Click(fMain->bBuild);
  EXPECT_EQ(Names(fMain->cFriends), std::vector<std::string>{"Kaelfriend"});
  EXPECT_TRUE(g_reports.isEmpty()) << g_reports.join("\n").toStdString();
}
