// The grids' delegate draws plain text cells itself: every cell must look as the style
// draws it, pixel for pixel, whether drawn here or left to the style.
#include <QtTest>

#include <QPainter>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTableView>

#include "framework/forms/grid_delegate.h"
#include "grid_fixture.h"

using grid_fixture::rooms;
using grid_fixture::rooms_in_lkey;

namespace {

// Paints one cell option into a fresh image, either through the style's own CE_ItemViewItem or
// through the delegate's static draw. Everything else is the same for both paths, so any
// difference between two results comes from the drawing itself.
QImage drawn(const QStyleOptionViewItem& o, bool by_style)
{
    // Four pixels more than the cell each way: with the cell at (2, 2), a 120 x 20 cell gives a
    // 124 x 24 image with a margin of two pixels on every side, where painting outside the cell
    // would show.
    QImage img(o.rect.size() + QSize(4, 4), QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(200, 210, 220));
    QPainter p(&img);
    if (by_style)
        o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, &p, o.widget);
    else
        forms::grid_delegate::draw(&p, o);
    // The painter must let go of the image before it is returned, since an active painter still
    // refers to it.
    p.end();
    return img;
}

}  // namespace

// Compares at two levels: single cells from options filled by hand, which need no model, and a
// whole table fed by a cursor model.
class test_grid_delegate : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests, so both drawings use the same style whatever the desktop's
    // default is.
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

    void cells_look_as_the_style_draws_them_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        // Alignment and state travel as plain ints and are turned back into their flag types when
        // the option is filled.
        QTest::addColumn<int>("align");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("state");
        QTest::addColumn<QColor>("back");
        const int align_left = int(Qt::AlignLeft | Qt::AlignVCenter), align_right = int(Qt::AlignRight | Qt::AlignVCenter);
        const int normal = int(QStyle::State_Enabled | QStyle::State_Active);
        QTest::newRow("text") << "Meyer, Jan" << 120 << align_left << false << normal << QColor(Qt::white);
        QTest::newRow("number right") << "1058" << 80 << align_right << false << normal << QColor(Qt::white);
        QTest::newRow("elided") << "Pieter Petersen-Janssen, Street 2999" << 90 << align_left << false << normal << QColor(Qt::white);
        QTest::newRow("elided right") << "123456789012345" << 40 << align_right << false << normal << QColor(Qt::white);
        QTest::newRow("bold on blue") << "MEIER-93, KARL" << 120 << align_left << true << normal << QColor(0, 0, 255);
        QTest::newRow("empty") << "" << 60 << align_left << false << normal << QColor(0, 0, 255);
        // An invalid colour leaves the background brush unset, so the image's grey fill must stay
        // visible behind the text.
        QTest::newRow("no background") << "Town 57" << 70 << align_left << false << normal << QColor();
        QTest::newRow("inactive") << "Town 57" << 70 << align_left << false << int(QStyle::State_Enabled) << QColor(Qt::white);
        QTest::newRow("disabled") << "Town 57" << 70 << align_left << false << 0 << QColor(Qt::white);
        QTest::newRow("top aligned") << "Town 57" << 70 << int(Qt::AlignLeft | Qt::AlignTop) << false << normal << QColor(Qt::white);
        // left to the style: the focus frame, a selection, two lines
        QTest::newRow("focus") << "Town 57" << 70 << align_left << false << int(normal | QStyle::State_HasFocus) << QColor(Qt::white);
        QTest::newRow("selected") << "Town 57" << 70 << align_left << false << int(normal | QStyle::State_Selected) << QColor(Qt::white);
        // The option is filled by hand, so the text must already hold the line separator; no
        // delegate turns a newline into one here.
        QTest::newRow("two lines") << QString("Town") + QChar::LineSeparator + "57" << 70 << align_left << false << normal
                                   << QColor(Qt::white);
    }

    void cells_look_as_the_style_draws_them()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, align);
        QFETCH(bool, bold);
        QFETCH(int, state);
        QFETCH(QColor, back);
        QTableView view;
        QStyleOptionViewItem o;
        // Must come first: it takes rect, state and palette from the view and would overwrite the
        // values set below.
        o.initFrom(&view);
        o.widget = &view;
        o.rect = QRect(2, 2, width, 20);
        o.text = text;
        o.features = QStyleOptionViewItem::HasDisplay;
        o.displayAlignment = Qt::Alignment(align);
        o.textElideMode = Qt::ElideRight;
        o.font.setBold(bold);
        o.state = QStyle::State(state);
        o.palette.setBrush(QPalette::Text, back == QColor(0, 0, 255) ? QColor(Qt::white) : QColor(Qt::red));
        if (back.isValid())
            o.backgroundBrush = back;
        QCOMPARE(drawn(o, false), drawn(o, true));
    }

    // A whole grid over a cursor (the current row, bold rows, rows of their own text colours
    // among the black ones, a right-aligned column, a description too long for its column):
    // the same picture as the style's delegate.
    void grid_looks_as_with_the_style_alone()
    {
        rooms h(30);
        forms::cursor_model m;
        db::cursor& c = rooms_in_lkey(h, m);
        m.set_fields({"room", "descript", "beds"});
        m.set_alignment(2, Qt::AlignRight | Qt::AlignVCenter);
        m.bold_row = [](int row) { return row % 3 == 0; };
        // With the bold rule above, the looks overlap: row 9 is bold and red, row 6 bold with both
        // colours set, row 3 only bold.
        m.row_colors = [](int row) {
            forms::cursor_model::row_look look;
            if (row % 4 == 1)
                look.text = QColor(200, 0, 0);
            else if (row % 4 == 2)
                look = {QColor(0, 120, 0), QColor(255, 255, 200)};
            return look;
        };
        c.go_top();
        // Row 4, counted from 0, is neither bold nor coloured by the rules above, so it shows the
        // current row's look alone.
        c.skip(4);
        m.follow_current();
        QTableView view;
        view.setModel(&m);
        view.resize(260, 300);
        view.setColumnWidth(1, 50);
        view.show();
        view.setItemDelegate(new QStyledItemDelegate(&view));
        const QImage by_style = view.viewport()->grab().toImage();
        // The view does not own its delegates; each lives until its parent, the view, is
        // destroyed. Using one view for both pictures keeps size, scroll position and current row
        // equal.
        view.setItemDelegate(new forms::grid_delegate(&view));
        const QImage here = view.viewport()->grab().toImage();
        QCOMPARE(here, by_style);
        // and the rows were really drawn: the current row's blue is in the picture
        bool blue = false;
        // Looks down a single pixel column near the left edge, inside the first column, and stops
        // at the first pure blue pixel. Two blank pictures would pass the comparison above but
        // fail here.
        for (int y = 0; y < here.height() && !blue; ++y)
            blue = here.pixelColor(5, y) == QColor(0, 0, 255);
        QVERIFY(blue);
    }
};

QTEST_MAIN(test_grid_delegate)
#include "test_grid_delegate.moc"
