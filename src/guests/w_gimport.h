// w_gimport: guests made from the rows of a spreadsheet. The clerk names the file (typed, or
// through the browse button, which starts in EXCHANGE), chooses the kind (organisations,
// individuals, or mixed by a rule), the first row with data, the house and the zip/city
// format, and gives each target an expression in which "(n)" is column n; the example
// column shows its value for the row chosen in the preview. Import saves the mapping under
// the file's name and makes the guests; Undo removes the guests of the last import.
// The work is engines::guests::sheet_import's.
#pragma once

#include <functional>
#include <memory>

#include "engines/guests/sheet_import.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

class QLabel;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace guests {

class w_gimport : public nelvform {
    Q_OBJECT

public:
    explicit w_gimport(QWidget* parent = nullptr);
    ~w_gimport() override;

    nelvtextbox* i_filename = nullptr;
    nelvcmdbutton* cmdBrowse = nullptr;
    QRadioButton* option1 = nullptr;
    QRadioButton* option2 = nullptr;
    QRadioButton* option3 = nullptr;
    nelvtextbox* i_rule = nullptr;
    QSpinBox* i_rowstart = nullptr;
    nelvtextbox* i_org = nullptr;
    nelvtextbox* i_firm = nullptr;
    nelvcombobox* i_zip_city_c = nullptr;
    QLabel* d_zip_city_c = nullptr;
    QTableWidget* preview = nullptr;
    QTableWidget* assign = nullptr;
    nelvcmdbutton* cmdImport = nullptr;
    nelvcmdbutton* cmdSave = nullptr;
    nelvcmdbutton* cmdUndo = nullptr;
    nelvcmdbutton* cmdClose = nullptr;
    QLabel* d_result = nullptr;  // rows the last import could not store

    // The file chooser of the browse button (a test puts its own).
    static std::function<QString(QWidget*, const QString& folder)>& choose_file();

    // The file read afresh with its saved mapping; false when it could not be read.
    bool open_file(const QString& file);
    bool import_click();
    bool undo_click();
    void save_click();
    engines::guests::sheet_import& engine() { return *engine_; }

    void init() override;

private:
    int kind() const;
    void fill_mapping();        // the rows of the kind with the file's saved expressions
    void read_sheet();          // the file from the row start, into the preview
    void show_examples();
    void show_example(int row);
    std::vector<engines::guests::sheet_import::target> mapping() const;

    std::unique_ptr<engines::guests::sheet_import> engine_;
    QString file_;
    bool filling_ = false;
};

}  // namespace guests
