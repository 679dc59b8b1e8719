// nelv_vbar: one bar of a capacity chart. It compares the units available with the units
// booked and optionally held, stacked from the bottom: booked within the capacity (green),
// optional within what is left (yellow), overbooked (red), optional beyond the capacity
// (orange), over a grey background of the capacity. Segment labels read "units (maximum)".
#pragma once

#include <array>

#include <QWidget>

class QFrame;
class QLabel;

class nelv_vbar : public QWidget {
    Q_OBJECT
public:
    explicit nelv_vbar(const QString& name, QWidget* parent = nullptr);

    double totalAvail = 0, totalBook = 0, totalOpt = 0;
    double barNorm = 0;
    bool isNormalized = false;
    bool numbersShown = false;

    enum segment { gray, green, yellow, red, orange };
    std::array<QFrame*, 5> shapes{};
    std::array<QLabel*, 5> labels{};

    // Ignored unless all three are numbers not below 0.
    bool updateData(double total, double booked, double optional);
    void normalize(double units);     // ignored below 0
    double getMaxUnits() const;
    void setNumbersShown(bool on);
    void calcShapePos();

    // The units each segment stands for (free: the grey label's), as last computed.
    std::array<double, 5> units{};

protected:
    void resizeEvent(QResizeEvent* e) override;
};
