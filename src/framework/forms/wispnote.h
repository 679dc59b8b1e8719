// wispnote: the balloon tooltip of a form (one per form, Wispnote1). It takes the place of
// the standard tooltips: when the pointer has rested on a control for one tick of its timer
// (g_tiptimer milliseconds; 0 switches it off and the standard tooltips stay), the control's
// tooltip text is drawn beside the pointer in a thought balloon, a speech balloon or a plain
// one, placed by framework::place_wispnote. Over a grid column without a tooltip of its own
// the grid's is shown; in a grid's empty area beyond its cells nothing is.
//
// Showing and hiding happen at the ticks only: a balloon shows at the second tick on the same
// control, hides at the first tick after the pointer left it, and any mouse button held down
// hides it. The balloon never takes the mouse: a click on it goes to the control underneath,
// as if the balloon were not there, hides it, and that control gets no balloon until the
// pointer has left it. The text is plain text, never rich text.
#pragma once

#include <functional>

#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include "framework/wispnote_placement.h"

class QTimer;

class wispnote : public QWidget {
    Q_OBJECT
public:
    explicit wispnote(QWidget& form, const QString& name = QStringLiteral("Wispnote1"));
    ~wispnote() override;

    // --- properties ---------------------------------------------------------------
    QString ctype = QStringLiteral("Think");   // "THINK", "SPEAK", anything else plain
    int nmaximumwidth = 200;
    int ndistancefromborder = 5;
    int nfancyspeakwidth = 30;
    bool lhasshadow = true;
    int nshadowwidth = 5;
    bool lshowtips = true;
    QString ctooltiptextsourceproperty;         // a property of the control to read instead
    QString ctooltiptext;
    QString cobjectundermousehierarchy;
    QString cobjectclickedhierarchy;
    QPointer<QWidget> oobjectundermouse;        // only during a tick
    QString cposition;                          // "UP" or "DOWN"
    int ntop = 0, nleft = 0, nheight = 0, nwidth = 0;
    QString uniqueid = QStringLiteral("x");

    QTimer* Timer = nullptr;

    // One timer tick: show, keep or hide.
    void tick();
    // Draws and shows the balloon for the pointer at x, y (pixels of the form).
    void showit(int x, int y);
    void hide_balloon();
    // True when `w` lies on the balloon's form.
    bool isobjectonthesameform(const QWidget* w) const;
    // Stops the balloon for good (the scheduler's bed plan): never shown, clicks ignored.
    void switch_off();

    const framework::wispnote_place& place() const { return place_; }
    QRect text_rect() const { return text_rect_; }   // where the text is drawn, balloon pixels

    // Where the pointer is (global) and which buttons are down; tests set them.
    std::function<QPoint()> pointer;
    std::function<Qt::MouseButtons()> buttons;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct hit {
        QWidget* control = nullptr;   // the control (a grid for its cells)
        QString path;                 // full object path (a grid cell: the grid's and the column's)
        QString column_tooltip;       // the grid column's own tooltip
        bool column = false;          // the pointer is on a grid column
        QRect area;                   // what place_wispnote takes as the control, form pixels
    };
    hit control_at(const QPoint& form_pos) const;
    QString text_of(const hit& h) const;
    void build_shapes();
    QWidget& form_;
    framework::wispnote_place place_;
    QRect text_rect_;
    QPainterPath body_, extras_;    // balloon pixels; extras: bubbles or tail
    bool tail_ = false;
};
