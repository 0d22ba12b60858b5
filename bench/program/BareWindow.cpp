// The yardstick for the main window's start: a bare Qt program that shows one window and
// reports its first paint through ZUB_FIRST_PAINT_FD, as the benchmarked program does.
#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <cstdlib>

#include <unistd.h>

namespace {

class TBareWindow : public QWidget {
protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawText(10, 20, QStringLiteral("bare window"));
    p.end();
    if (Reported) return;
    Reported = true;
    if (const char* fd = std::getenv("ZUB_FIRST_PAINT_FD")) {
      const int n = std::atoi(fd);
      if (write(n, "p", 1) == 1) ::close(n);
    }
  }

private:
  bool Reported = false;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  TBareWindow w;
  w.setWindowTitle(QStringLiteral("bare"));
  w.show();
  return app.exec();
}
