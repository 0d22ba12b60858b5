// The test helper's own safety net: what a script does with modals it did not expect, and
// with a modal its step left open. These must fail the test, never hang it.
#include "tests/owl/TestResources.h"
#include "tests/support/ModalScript.h"

#include "owl/Dialog.h"
#include "owl/Window.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

class ModalScriptTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterTestResources(); }
  TFrameWindow Owner{nullptr, "owner"};
};

TEST_F(ModalScriptTest, AnUnscriptedModalFailsAndIsDismissed) {
  int result = 0;
  EXPECT_NONFATAL_FAILURE(
      {
        ModalScript script;
        result = Owner.MessageBox("surprise", "Who", MB_OK);
      },
      "unscripted message box \"Who\": \"surprise\"");
  EXPECT_EQ(result, IDOK);
}

TEST_F(ModalScriptTest, AModalOfTheWrongKindFailsAndIsRejected) {
  int result = 0;
  EXPECT_NONFATAL_FAILURE(
      {
        ModalScript script;
        script.Expect(TModalKind::MessageBox).PressOk();
        TDialog dialog(&Owner, "TESTDLG");
        result = dialog.Execute();
      },
      "expected a message box, got dialog \"Test Dialog\"");
  EXPECT_EQ(result, IDCANCEL);
}

TEST_F(ModalScriptTest, AStepThatNeverComesFails) {
  EXPECT_NONFATAL_FAILURE(
      {
        ModalScript script;
        script.Expect(TModalKind::Dialog);
      },
      "step 1: no dialog opened");
}

TEST_F(ModalScriptTest, AModalLeftOpenIsRejectedAtTheDeadline) {
  int result = 0;
  EXPECT_NONFATAL_FAILURE(
      {
        ModalScript script(/*deadlineMs=*/50);
        script.Expect(TModalKind::Dialog).SetText(ScrollingEdit, "but no button");
        TDialog dialog(&Owner, "TESTDLG");
        result = dialog.Execute();
      },
      "still open");
  EXPECT_EQ(result, IDCANCEL);
}

}  // namespace
