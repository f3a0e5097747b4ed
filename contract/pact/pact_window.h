// The contract window "(销售/采购)合同设置" (job frm_ht_pact_mtn), the
// operator's first screen: the counterparties in an upper grid, narrowed by a
// type tree, a pinyin tree and a search text; below them the open contracts
// of the counterparty clicked last. Contracts are added, changed, deleted and
// queried through the contract dialog, the contract facade and the contract
// query; the four detail windows of a contract open through the launcher.
// The window publishes the current counterparty and contract
// (CurrentCompanyRid, CurrentPactRid) for the report windows.
#pragma once

#include "core/records/QvParameters.h"
#include "core/ui/QvForm.h"
#include "sysmgmt/refdata/maintenance/rowconflict.h"

#include <QString>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QTabWidget;
class TDBGridQv;
class TQvCheckBoxTreeView;
class TQvEdit;
class TQvTreeNode;
class Tcio_ht_pact;
class Tfrm_ht_pact_gaf;

class Tfrm_ht_pact_mtn : public TQvForm {
    Q_OBJECT
public:
    explicit Tfrm_ht_pact_mtn(QWidget* owner = nullptr);
    ~Tfrm_ht_pact_mtn() override;

    void Init() override;
    void AfterShow() override;
    void GetRetParamstr(QVariant& Data) override;

    // ---- the kind trees ----
    void tree_hpy_Init();
    void tree_companytype_Init();
    void ExpandKindTree(TQvCheckBoxTreeView* tree);
    void AddKindTreeItem(TQvCheckBoxTreeView* tree, TQvTreeNode* parent, int id, const QString& separator,
                         const QString& text, quint8 kind);
    static TQvTreeNode* GetTreeNodeByValue(TQvCheckBoxTreeView* tree, TQvTreeNode* parent, const QString& value);
    static QString GetParentNodeText(TQvTreeNode* node, const QString& separator);
    void TreeClick(TQvCheckBoxTreeView* tree);

    // ---- the search over the loaded counterparties ----
    void edt_filterChange();
    QString GetVisibleFullSearchFilter(const QString& text) const;
    QString GetVisibleSearchFileter(const QString& text, const QString& treeFilter) const;

    // ---- lists ----
    void btn_querycompanyClick();
    void RefreshCompanyGrid();
    // False when the query failed (the list kept as it was).
    bool RefreshGrid();
    void grd_ht_company_OnDataScroll();
    void grd_ht_companyCellClick();
    void grd_ht_pact_OnDataScroll();
    void grd_ht_pactCellClick();
    void grd_ht_pactDblClick();
    void grd_ht_pactKeyUp(int key);

    // ---- the contract dialog and the buttons ----
    void grd_ht_pact_SetEdit();
    void grd_ht_pact_SetButtonState();
    int grd_ht_pact_SetRID();
    void btn_insertClick(QObject* Sender);
    void btn_updateClick(QObject* Sender);
    void btn_deleteClick(QObject* Sender);
    void btn_queryClick(QObject* Sender);
    void btn_helpClick();
    // The four detail windows of the current contract.
    void OpenDetail(const QString& caption, const QString& jobName);
    void SetEditToBloParam();
    void SetEditToUpdateBloParam();
    bool ChkEditNotNull();
    int SetBlurFieldsToGridMacro();
    bool AfterHotkeyPress(QObject* Sender);
    void SetFocusToFirstEdit();
    QString GetCurrentPactRid();

    // ---- parts, for the tests ----
    TDBGridQv* grd_ht_company = nullptr;
    TDBGridQv* grd_ht_pact = nullptr;
    TQvCheckBoxTreeView* tree_companytype = nullptr;
    TQvCheckBoxTreeView* Tree_py = nullptr;
    QTabWidget* PageControl1 = nullptr;
    TQvEdit* edt_filter = nullptr;
    QPushButton* btn_querycompany = nullptr;
    QPushButton* btn_insert = nullptr;
    QPushButton* btn_delete = nullptr;
    QPushButton* btn_update = nullptr;
    QPushButton* btn_query = nullptr;
    QPushButton* btn_pactproduct = nullptr;
    QPushButton* btn_pactapar = nullptr;
    QPushButton* btn_pactfeeinc = nullptr;
    QPushButton* btn_pactfee = nullptr;
    QPushButton* btn_help = nullptr;
    QPushButton* btn_exit = nullptr;
    QWidget* pnl_child = nullptr;
    QLabel* StaticText1 = nullptr;
    Tfrm_ht_pact_gaf* Dialog() const { return dialog_; }

    // The counterparty filter as the last tree click left it.
    QString TreeFilter;
    int NewRid = 0;
    int CurRid = 0;
    int LastResult = 0;
    int ErrCode = 0;
    QString ErrMsg;
    QVariant Result;
    TQvParameters EnvParams;
    TQvParameters FixedParams;
    TQvParameters BloParams;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    void DoInsert();
    void DoUpdate();
    void showDialog(QObject* Sender, void (Tfrm_ht_pact_mtn::*ok)());
    // The written row fetched through the contract grid's SQL.
    bool fetchRow(const QVariant& rid, QVariant& rows);
    // The current contract read again into the list and the dialog; false when
    // the read failed or it is gone (said so, and it leaves the list).
    bool refreshCurrentPact();
    void keyBagEntries();
    // Filters the counterparties; the contract list follows a change of the
    // current counterparty only.
    void filterCompanies(const QString& filter, bool on);
    // Sets the contract grid's conditions to the open contracts of a buyer
    // (every open contract for an empty rid).
    void setBuyerConditions(const QString& rid);
    // The rows read ahead for this SQL text, taken once; false when there
    // are none (the text is read then as usual).
    bool takeReadAhead(const QString& sql, QVariant& rows);

    // The counterparty (its rid text, empty for none) whose contracts the
    // contract list holds while its conditions are that counterparty's;
    // unset after a query or a write changed them.
    std::optional<QString> listedFor_;
    // How the contract list answers a write refused because its row changed or went.
    std::optional<RowConflictReaction> conflicts_;
    // The contract list read while the counterparties were read (see
    // RefreshCompanyGrid): its SQL text and its rows.
    struct ReadAhead {
        QString sql;
        QVariant rows;
    };
    std::optional<ReadAhead> readAhead_;
    // Set while the search text or a tree filters the counterparties.
    bool filtering_ = false;
    Tfrm_ht_pact_gaf* dialog_ = nullptr;
    std::unique_ptr<Tcio_ht_pact> facade_;
    bool deleting_ = false;
};

// Makes the contract window known to the launcher and the contract picker to
// the lookups; the executable calls it once at start.
void RegisterPactWindows();
