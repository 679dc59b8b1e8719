// m_designer: the layout designer, our own window over report::layout. It shows the bands
// and their elements, edits an element's place, size, expression and font, adds and removes
// text elements, and saves the layout or leaves it as it was (Cancel, Escape). A new layout
// is saved under a name the user gives.
#pragma once

#include <QString>

#include "framework/forms/nelvform.h"
#include "platform/report/layout.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;
class QTreeWidget;
class QEventLoop;

namespace shell {

class m_designer : public nelvform {
    Q_OBJECT

public:
    // `path`: the layout to edit, or the folder for a new one (`kind` then says which).
    m_designer(const QString& title, const QString& path, bool create, report::layout_kind kind,
               QWidget* parent = nullptr);

    // Shows the window maximised and waits until it is closed; true when the layout was saved.
    bool run();

    // The steps of its buttons.
    void select(const QString& id);      // an element by id (empty: none)
    void apply();                        // the property boxes into the selected element
    void add_text();
    void remove_selected();
    bool save();                         // writes the file (asks a new layout's name); closes
    void cancel();                       // closes without writing

    report::layout& edited() { return layout_; }
    // Saving writes the layout's queries and source as they were loaded (the entries of the
    // menu keep what a layout reads).
    bool keep_data_environment = false;
    const QString& path() const { return path_; }

    QTreeWidget* bands = nullptr;
    QLineEdit* i_x = nullptr;
    QLineEdit* i_y = nullptr;
    QLineEdit* i_width = nullptr;
    QLineEdit* i_height = nullptr;
    QLineEdit* i_expression = nullptr;
    QSpinBox* i_fontsize = nullptr;
    QCheckBox* i_bold = nullptr;

    // A new layout's file name (in the folder); the default asks with a file dialog.
    static std::function<QString(const QString& folder, report::layout_kind kind)> ask_new_name;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void fill_tree();
    void show_selected();

    report::layout layout_;
    std::vector<report::named_query> loaded_queries_;
    QString loaded_source_;
    QString path_;
    QString folder_;
    bool create_ = false;
    bool saved_ = false;
    QString selected_;
    QEventLoop* loop_ = nullptr;
};

}  // namespace shell
