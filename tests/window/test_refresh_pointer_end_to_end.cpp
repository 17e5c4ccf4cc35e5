// The refresh and the pointer, in the running window (the simulated model 5000): a
// refresh hides the operating-mode panel of the open "VIZ Mode" menu and shows it
// again, and the window system at once tells the panel beneath the pointer that the
// pointer entered or left it. The recorder bar, lying under the menu, refreshes the
// window when the pointer leaves it: that refresh must not run inside the one that
// caused the leave (it would hide and show the panel again, and so on until the stack
// runs out). The bar's leave keeps its own work: a refresh, and the bar brought back
// inside the window when it was dropped out of it.
#include <QEvent>
#include <QObject>

#include "state/Panels.h"
#include "tests/window/end_to_end_fixture.h"

namespace {

// Watches a panel's hides and shows. Each show tells Beneath that the pointer left it,
// as the window system does when the panel comes back over it under the pointer
// (at most Ceiling times: without the guard the refresh would call itself for ever).
class TPointer_Beneath : public QObject {
 public:
  TPointer_Beneath(QWidget* Watched, QWidget* Beneath) : Watched(Watched), Beneath(Beneath) {
    Watched->installEventFilter(this);
  }
  ~TPointer_Beneath() override { Watched->removeEventFilter(this); }
  bool eventFilter(QObject* O, QEvent* E) override {
    if (O == Watched && E->type() == QEvent::Hide) ++Hides;
    if (O == Watched && E->type() == QEvent::Show && Leaves_Sent < Ceiling) {
      ++Leaves_Sent;
      QEvent Leave(QEvent::Leave);
      QCoreApplication::sendEvent(Beneath, &Leave);
    }
    return false;
  }
  static constexpr int Ceiling = 20;
  QWidget* Watched;
  QWidget* Beneath;
  int Hides = 0;
  int Leaves_Sent = 0;
};

void Leave(TControl* C) {
  QEvent E(QEvent::Leave);
  QCoreApplication::sendEvent(C->Widget(), &E);
}

class Refresh_Pointer : public End_To_End {};

TEST_F(Refresh_Pointer, ALeaveCausedByTheRefreshDoesNotRunItAgain) {
  Steps = {
      [this] {
        if (!Acquiring_Since(0)) return false;
        Panels::Enter_Menu(10);
        TControl* Mode_Panel = Ctl("Pnl_Mpx5000_Mode_0");
        TControl* Bar = Ctl("Pnl_Recorder");
        EXPECT_TRUE(Mode_Panel->Visible() && Bar->Visible());
        {
          TPointer_Beneath Pointer(Mode_Panel->Widget(), Bar->Widget());
          // The pointer leaves the bar: one refresh, which hides and shows the mode
          // panel once; the leave that show causes refreshes nothing.
          Leave(Bar);
          EXPECT_EQ(Pointer.Hides, 1) << "the refresh ran inside itself " << Pointer.Hides - 1 << " times";
          EXPECT_GE(Pointer.Leaves_Sent, 1) << "the refresh did not show the mode panel again";
        }
        // Outside a refresh, every leave of the bar refreshes the window again.
        {
          TPointer_Beneath Pointer(Mode_Panel->Widget(), Bar->Widget());
          Leave(Bar);
          Leave(Bar);
          EXPECT_EQ(Pointer.Hides, 2);
        }
        // The bar dropped out of the window comes back inside as the pointer leaves it.
        Bar->SetLeft(-5 * Bar->Width());
        Leave(Bar);
        EXPECT_GE(Bar->Left() + Bar->Width(), 50);
        EXPECT_TRUE(Mode_Panel->Visible());
        return true;
      },
  };
  Run();
}

}  // namespace
