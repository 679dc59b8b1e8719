// nelv_vbars: a row of capacity bars on one common scale, with optional names under the
// bars, numbers on the segments and horizontal grid lines with a unit scale at the left.
// Setters with a value out of range do nothing.
#pragma once

#include <vector>

#include <QStringList>
#include <QWidget>

class QFrame;
class QLabel;
class nelv_vbar;

class nelv_vbars : public QWidget {
    Q_OBJECT
public:
    explicit nelv_vbars(const QString& name, QWidget* parent = nullptr);

    int barCount() const { return int(bars_.size()); }
    int barSpacing = 10;
    bool showBarNames = false, barNumbersShown = false, showGridLines = false;
    int gridLineCount = 0;
    QStringList barNames;

    int addNewBar(const QString& name = {});
    void updateBarData(int number, double total, double booked, double optional);
    void clear();
    void setBarSpacing(int pixels);
    void setBarNamesShown(bool on);
    void setGridLinesShown(bool on);
    double getMaxBarUnits() const;
    void normalizeBars();
    void repositionBars();
    void placeGridLines(double units, int height);

    nelv_vbar* bar(int number) const;          // 1-based
    QLabel* nameLabel(int number) const;
    QLabel* lineLabel(int number) const;        // 1-based, nullptr beyond gridLineCount
    // The units between two grid lines for the chart's largest bar.
    static int grid_step(double max_units);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    std::vector<nelv_vbar*> bars_;
    std::vector<QLabel*> names_;
    std::vector<QFrame*> lines_;
    std::vector<QLabel*> line_labels_;
    QFrame* vline_ = nullptr;
};
