// mirror_grid: the grid of a reservation page over a row_mirror (the paths of the
// reservation, the board rows of a path). The page refills the mirror before every refresh
// of the grid (`before_refresh`), hears which source record the user moved to (`on_row`)
// and gets the right-click (or the menu key) on a cell while the form edits (`on_menu`,
// with the cell's column), the grid standing on that row first.
#pragma once

#include <functional>
#include <map>
#include <span>

#include <QPoint>

#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/framework_fwd.h"

namespace engines::reservation {
class row_mirror;
}

namespace reservation {

// Whether the form's button bar is in edit mode (false without a bar).
bool form_editmode(const nelvform& form);

// The descriptions of the codes of one field's list that a grid shows, each looked up once
// (a code the list lacks shows as it stands).
class code_texts {
public:
    explicit code_texts(QString field) : field_(std::move(field)) {}
    QString of(nelv& n, const QString& code);

private:
    QString field_;
    std::map<QString, QString> known_;
};

class mirror_grid : public nelvgridbase {
    Q_OBJECT
public:
    // A column: the mirror's field, the text row of its caption, its designed width.
    struct column {
        const char* field;
        const char* header;
        int width;
    };
    mirror_grid(const QString& class_name, engines::reservation::row_mirror& mirror, QWidget* parent);

    // Adds `columns` over the mirror's fields (as plain cells) and shows the mirror.
    void add_columns(std::span<const column> columns);
    // The field of column `i` of `columns`, empty outside them.
    static QString field_of(std::span<const column> columns, int i);

    engines::reservation::row_mirror& mirror() const { return mirror_; }
    std::function<void()> before_refresh;
    std::function<void(long long)> on_row;
    std::function<void(int column, const QPoint&)> on_menu;

    void refresh_grid() override;

protected:
    void row_changed() override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    engines::reservation::row_mirror& mirror_;
};

}  // namespace reservation
