// The template designer the preview's 编辑 opens (where the form places it):
// the template's bands and objects as a tree and drawn on a design sheet,
// each object's properties, objects added, moved (dragged, or by the arrow
// keys) and removed, the data tree with the data item's fields and the report
// variables under "系统变量", a preview with the report's current rows, and
// saving back to the file store. The designer edits the template's own XML,
// so what it saves is what the template reader reads; a template the reader
// or the layout refuses is not saved and their message is told.
#pragma once

#include "report/report_layout.h"

#include <QDialog>
#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QWidget>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TqvxPageView;
class TqvxReport;

// The design sheet: the bands one below the other in the order the report
// runs them, each with its caption, and their objects at their places.
class TqvxDesignSheet : public QWidget {
    Q_OBJECT
public:
    explicit TqvxDesignSheet(QWidget* parent = nullptr);

    void setDocument(const QDomDocument& doc);
    // The template changed: the sheet is drawn again.
    void refresh();
    QDomElement selected() const { return selected_; }
    void select(const QDomElement& element);
    // The object's rectangle on the sheet, in pixels.
    QRect objectRect(const QDomElement& element) const;
    double pxPerMm() const { return scale_; }

    QSize sizeHint() const override;

signals:
    void selectedChanged(const QDomElement& element);
    // An object was moved by the mouse or the keys.
    void objectMoved(const QDomElement& element);
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct BandArea {
        QDomElement band;
        QString caption;
        QRect area; // the band's body in pixels, without its caption
    };
    void rebuild();
    const BandArea* areaOf(const QDomElement& band) const;
    QDomElement objectAt(const QPoint& pos) const;
    void moveBy(const QDomElement& element, double dxMm, double dyMm);

    QDomDocument doc_;
    std::vector<BandArea> bands_;
    QDomElement selected_;
    double scale_;
    double bodyWidthMm_ = 190;
    QString fontFamily_;
    double fontSize_ = 9;
    bool dragging_ = false;
    QPoint dragFrom_;
    double draggedX_ = 0, draggedY_ = 0; // mm already applied in this drag
};

class TqvxDesignerDialog : public QDialog {
    Q_OBJECT
public:
    TqvxDesignerDialog(TqvxReport& report, QWidget* parent = nullptr);
    ~TqvxDesignerDialog() override;

    QTreeWidget* structureTree() const { return structure_; }
    QTreeWidget* dataTree() const { return data_; }
    TqvxDesignSheet* sheet() const { return sheet_; }
    TqvxPageView* previewView() const { return previewView_; }
    QTabWidget* tabs() const { return tabs_; }
    QAction* action(const QString& text) const;
    // The editor of a property of the selected element, by its attribute name
    // ("x", "text" for a text's content, "format", …, and "page.size",
    // "font.size" … of the report); null when not shown.
    QWidget* propertyEditor(const QString& attribute) const;

    QDomElement selected() const { return sheet_->selected(); }
    void select(const QDomElement& element);
    // The template as it stands in the designer.
    QByteArray currentBytes() const;

    // Checks the template with the reader and the report's rows and writes it
    // to the file store; a refused one is told and not written.
    bool save();
    // Whether something was saved, and the last template saved.
    bool saved() const { return saved_; }
    QByteArray savedBytes() const { return savedBytes_; }
    bool isDirty() const { return dirty_; }

    // Closing with changes not saved asks whether to save them.
    void reject() override;

    // A property the designer edits (see propsOf in the source).
    struct Prop;

private:
    void buildStructure();
    void buildDataTree();
    void showProperties();
    QWidget* propertyPage(const QString& kind);
    void loadProperty(const Prop& p, QWidget* editor, const QDomElement& target);
    void storeProperty(const Prop& p, QWidget* editor);
    QDomElement targetOf(const Prop& p) const;
    void changed(bool structure);
    void addObject(const QString& tag);
    void removeObject();
    void insertName(const QString& name);
    void updatePreview();
    QDomElement bandForNewObject() const;

    TqvxReport& report_;
    QDomDocument doc_;
    QToolBar* bar_ = nullptr;
    QTreeWidget* structure_ = nullptr;
    QTreeWidget* data_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QScrollArea* sheetArea_ = nullptr;
    TqvxDesignSheet* sheet_ = nullptr;
    TqvxPageView* previewView_ = nullptr;
    QLabel* previewMessage_ = nullptr;
    QStackedWidget* properties_ = nullptr;
    QLabel* status_ = nullptr;
    QHash<QString, QWidget*> pages_;                 // property page per element kind
    QHash<QWidget*, QHash<QString, QWidget*>> editors_; // page -> attribute -> editor
    QHash<QTreeWidgetItem*, QDomElement> items_;
    std::optional<qv::report::LaidOutReport> preview_;
    bool loading_ = false;
    bool dirty_ = false;
    bool saved_ = false;
    QByteArray savedBytes_;
};
