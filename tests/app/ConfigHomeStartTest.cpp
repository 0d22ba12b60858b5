// A first desktop start in a new settings home, on the real Qt backend: the welcome and the
// options dialog come as on any first start, and confirming the dialog as it opens gives a
// working preview, since the files it names now exist.
#include "tests/app/AppHarness.h"

#include "engine/LineList.h"
#include "resources/ZubIds.h"
#include "settings/ConfigHome.h"

namespace {

TEST(ConfigHomeStart, FirstStartConfirmedAsItOpensShowsASignature) {
  TProgramDir dir;
  std::string why;
  ASSERT_TRUE(EnterConfigHome(dir / "config/zub", ZUB_EXAMPLES_DIR "/ZUBDATA.TXT", why)) << why;
  ModalScript script;
  script.Expect(TModalKind::MessageBox, [&](const TModalInfo& m) {
    // The welcome names the desktop's home of the files.
    EXPECT_EQ(m.Text, "Please configure ZUB ...\n\nFiles in " + (dir / "config/zub"));
  }).PressOk();
  script.Expect(TModalKind::Dialog).Do([](const TModalInfo& m) {
    ASSERT_NE(m.Dialog, nullptr);
    EXPECT_STREQ(m.Dialog->GetResId(), "OPTDIALOG");
    m.Dialog->SendCommand(IDC_OK);  // OK, on the dialog's defaults
  });

  const int status = RunZub(RunInteractive, [&](TZUBWindow& w) {
    ASSERT_NE(AddressLines, nullptr);
    EXPECT_EQ(AddressLines->text(), AccountFullName());
    EXPECT_NE(QuoteLines, nullptr);
    EXPECT_NE(w.DisplayFont, nullptr);
    w.CloseWindow(0);
  });

  EXPECT_EQ(status, 0);
  EXPECT_EQ(script.Taken(), 2u);  // no warning, no missing file
  EXPECT_TRUE(dir.Exists("config/zub/ZUB.INI"));
  EXPECT_TRUE(dir.Exists("config/zub/MYSIG.TXT"));  // the dialog makes the signature file
}

}  // namespace
