#pragma once

#include <QEvent>
#include <QObject>

namespace zeltrovan::testing {

// Counts the paints of the widgets it is installed on.
class TPaintCounter : public QObject {
  public:
    int Paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        Paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

} // namespace zeltrovan::testing
