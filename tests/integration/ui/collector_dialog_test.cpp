// The collector dialog against the database stand-in: the list, the choice that is selected, what applying
// and saving store.

#include <QComboBox>
#include <QPushButton>

#include "ui/common_config_collector.h"
#include "window_fixture.h"

namespace k27305::testing {
namespace {

// Each test runs for both layouts; window-level helpers such as AppConfig, boxes_ and HasLine come
// from WindowTest.
class CollectorDialog : public WindowTest {
 protected:
  // Opens the dialog and waits until its list has been read.
  std::unique_ptr<CommonConfigCollector> Open() {
    auto dialog = std::make_unique<CommonConfigCollector>();
    // The spy is attached right after construction, and the wait gives the list up to 60 seconds
    // to load.
    QSignalSpy loaded(dialog.get(), &CommonConfigCollector::LoadFinished);
    // EXPECT rather than ASSERT, so a timeout is recorded but the dialog is still returned for the
    // test's own checks.
    EXPECT_TRUE(loaded.wait(60000));
    return dialog;
  }

  static std::vector<std::string> Entries(const CommonConfigCollector& dialog) {
    std::vector<std::string> entries;
    for (int i = 0; i < dialog.dbCollector()->count(); ++i) {
      // Each entry renders as "shown text = stored id", matching the expected strings in the
      // tests.
      entries.push_back(dialog.dbCollector()->itemText(i).toStdString() + " = " +
                        dialog.dbCollector()->itemData(i).toString().toStdString());
    }
    return entries;
  }

  static void Choose(CommonConfigCollector& dialog, const char* name) {
    // findText gives -1 for a name not in the list, which clears the selection instead of failing.
    dialog.dbCollector()->setCurrentIndex(dialog.dbCollector()->findText(name));
  }

  // Id() is the configured interface id as text; Id(1) is the next id, the second collector row.
  std::string Id(int offset = 0) const { return std::to_string(Db().InterfaceId() + offset); }
};

TEST_P(CollectorDialog, ListsTheProductsCollectorsByNameAndSelectsTheConfiguredOne) {
  // Names whose order differs when case counts.
  ScopedChange renamed(
      Db(), "QENROOT", "update g2_server set name = 'alpha Laboratory' where interface_id = " + Id(1),
      "update g2_server set name = 'Retired Laboratory Import' where interface_id = " + Id(1));
  const auto dialog = Open();
  // "alpha" after the placeholder and before "Nimbra" shows the list is sorted ignoring case; a
  // case-sensitive sort would place "Nimbra" first, because 'N' precedes 'a'.
  EXPECT_EQ(Entries(*dialog),
            (std::vector<std::string>{"{{{    Not yet assigned    }}} = 0", "alpha Laboratory = " + Id(1),
                                      "Nimbra Laboratory Import = " + Id()}));
  EXPECT_EQ(dialog->dbCollector()->currentText().toStdString(), "Nimbra Laboratory Import");
  EXPECT_TRUE(dialog->findChild<QPushButton*>("save")->isEnabled());
}

TEST_P(CollectorDialog, AConfiguredIdThatIsNotListedLeavesNotYetAssignedAndApplyingStoresZero) {
  // 424242 matches no listed collector, so the dialog falls back to the placeholder at index 0.
  AppConfig().item("CORVANETESSARY\\G2_SERVER_INTERFACE_ID", "424242");
  // The window is created before the dialog so that it can receive the designation line checked
  // below.
  CommonUI window;
  const auto dialog = Open();
  EXPECT_EQ(dialog->dbCollector()->currentIndex(), 0);
  dialog->DispatchKey("check");
  EXPECT_EQ(AppConfig().item("CORVANETESSARY\\G2_SERVER_INTERFACE_ID"), "0");
  EXPECT_TRUE(HasLine(window, "This Collector is now designated as : {{{    Not yet assigned    }}}"));
}

TEST_P(CollectorDialog, WithoutCollectorsOfTheProductOnlyNotYetAssignedIsOffered) {
  // Moving every collector to lu_id 27306 leaves none for this product; the second statement puts
  // back 27305.
  ScopedChange other_product(Db(), "QENROOT", "update g2_server set lu_id = 27306",
                             "update g2_server set lu_id = 27305");
  const auto dialog = Open();
  EXPECT_EQ(Entries(*dialog), std::vector<std::string>{"{{{    Not yet assigned    }}} = 0"});
  dialog->DispatchKey("check");
  EXPECT_EQ(AppConfig().item("CORVANETESSARY\\G2_SERVER_INTERFACE_ID"), "0");
}

TEST_P(CollectorDialog, ACollectorOfAnotherVersionIsStoredWithAWarningAndSaveWritesTheFile) {
  CommonUI window;
  const auto dialog = Open();
  Choose(*dialog, "Retired Laboratory Import");
  dialog->DispatchKey("save");
  EXPECT_EQ(AppConfig().item("CORVANETESSARY\\G2_SERVER_INTERFACE_ID"), Id(1));
  const std::vector<RecordedBox> boxes = boxes_.Boxes();
  // The stored collector's version differs, so the version warning box comes first and the save
  // confirmation second.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, "Version Validation Failed");
  EXPECT_NE(boxes[0].prompt.find("links to a different version (8.0.1)  of the interface"),
            std::string::npos);
  EXPECT_EQ(boxes[1].prompt, "Saved successfully");
  EXPECT_TRUE(HasLine(window, "This Collector is now designated as : Retired Laboratory Import"));
  // The id must also appear in the configuration file itself, not just in the in-memory item.
  EXPECT_NE(ReadWholeFile(AppConfig().path()).find(Id(1)), std::string::npos);
}

TEST_P(CollectorDialog, AnUnreachableDatabaseIsReportedAndNothingCanBeApplied) {
  AppConfig().item("CORVANETESSARY\\CORVANETESSARY_CONNECTION_PROVIDER", "No Such ODBC Driver");
  const auto dialog = Open();
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  // rfind with position 0 is a starts-with test: the prompt must begin with this text, followed by
  // the driver's error.
  EXPECT_EQ(boxes_.Boxes()[0].prompt.rfind("Failed to connect to Corvane Tessary\r\nError :", 0), 0u);
  EXPECT_FALSE(dialog->findChild<QPushButton*>("check")->isEnabled());
  // The configured id is left unchanged, because nothing could be applied.
  EXPECT_EQ(AppConfig().item("CORVANETESSARY\\G2_SERVER_INTERFACE_ID"), Id());
}

// Every CollectorDialog test runs for both layouts, and LayoutName names each instance.
INSTANTIATE_TEST_SUITE_P(BothLayouts, CollectorDialog,
                         ::testing::Values(DbLayout::SqlServer, DbLayout::Oracle), LayoutName);

}  // namespace
}  // namespace k27305::testing
