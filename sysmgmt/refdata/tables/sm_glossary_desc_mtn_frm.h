// The glossary window: the entries of one glossary type in a plain list that
// the window fills itself, edited in the fields beside it. A glossary edit
// opens it modally (MaintainGlossary) with the type in the navigation bag and
// takes the entry last added as its value; opened from the menu without a
// type, the type field stays open and the list follows what is typed there.
#pragma once

#include "core/records/QvParameters.h"
#include "core/ui/QvForm.h"

#include <memory>

namespace Ui {
class frm_sm_glossary_desc_mtn;
}
class QMenu;
class QPushButton;
class QTableWidget;
class TQvEdit;
class TQvMemoryEdit;
class Tcio_sm_glossary_desc;

class Tfrm_sm_glossary_desc_mtn : public TQvForm {
    Q_OBJECT
public:
    explicit Tfrm_sm_glossary_desc_mtn(QWidget* parent = nullptr);
    ~Tfrm_sm_glossary_desc_mtn() override;

    static QString JobName() { return QStringLiteral("frm_sm_glossary_desc_mtn"); }

    void Init() override;
    // {"GlossaryName": the entry last added, empty when none}.
    void GetRetParamstr(QVariant& Data) override;
    // Whether Init found a glossary type in the navigation bag.
    bool HasFixedType() const { return fixedType_; }

    // ---- the window's operations ----
    void btn_insertClick();
    void btn_updateClick();
    void btn_deleteClick();
    void btn_upClick();
    void btn_downClick();
    // Loads the entries of the type field's value.
    void LoadEntries();
    // The edits and buttons follow the current row.
    void grd_SetEdit();
    void grd_SetButtonState();
    // Whether the current row is the empty last row (no entry chosen).
    bool OnEmptyRow() const;
    // Entries listed (the empty last row not counted).
    int EntryCount() const;
    QString CellText(int entry, int column) const;
    void SelectEntry(int entry);

    QTableWidget* Grid() const;
    TQvEdit* edt_glossarytype = nullptr;
    TQvEdit* edt_Name = nullptr;
    TQvMemoryEdit* edt_selected = nullptr;
    QPushButton* btn_insert = nullptr;
    QPushButton* btn_delete = nullptr;
    QPushButton* btn_update = nullptr;
    QPushButton* btn_up = nullptr;
    QPushButton* btn_down = nullptr;
    QPushButton* btn_exit = nullptr;
    QAction* pop_up = nullptr;
    QAction* pop_down = nullptr;

    QString GlossaryName;
    int LastResult = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool afterHotkeyPress(QWidget* sender);
    void setFocusToFirstEdit();
    void clearRows();
    // The entry of the record set's current row.
    void setRow(int row, const qv::RecordSet& rs);
    // The value a cell was read as (the rid's cell: the order).
    QVariant asRead(int row, int column) const;
    // A write refused with this RowConflictCode: a gone entry leaves the
    // list, a changed one lists the entries again.
    void rowConflict(int row, int code);
    int currentRid() const;
    void move(bool up);
    void fillFlags();

    std::unique_ptr<Ui::frm_sm_glossary_desc_mtn> ui_;
    std::unique_ptr<Tcio_sm_glossary_desc> facade_;
    QMenu* pop_ = nullptr;
    TQvParameters env_;
    TQvParameters nav_;
    TQvParameters work_;
    bool fixedType_ = false;
    bool placed_ = false;
    QString loadedType_;
};
