// A split button: the main part carries the caption and glyph, a narrow arrow
// part at its right drops a menu of entries. Each entry has a caption and an
// integer value; choosing one, or pressing the main part (which chooses the
// first entry), raises _OnDropDown with the entry's caption and value. The
// maintenance windows use it for their print button ("一览表", "档案卡") and
// their Excel button ("导入", "导出").
#pragma once

#include "controls/ControlTypes.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

// Sender, the entry's caption as given, the entry's value.
using TDropDownEvent = std::function<void(QObject* Sender, const QString& Titles, int NvValue)>;

// The arrow picture of the drop part.
QPixmap DropArrowBitmap();

class TQvDropButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QPixmap _SepGlyph READ SepGlyph WRITE set_SepGlyph)
    Q_PROPERTY(int _SepWidth READ SepWidth WRITE set_SepWidth)
    Q_PROPERTY(int _ItemCount READ ItemCount)
    Q_PROPERTY(bool _Enabled READ Enabled WRITE set_Enabled)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(QIcon Glyph READ Glyph WRITE SetGlyph)
    Q_PROPERTY(bool Default READ Default WRITE SetDefault)
    Q_PROPERTY(bool Cancel READ Cancel WRITE SetCancel)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)

public:
    explicit TQvDropButton(QWidget* parent = nullptr);
    ~TQvDropButton() override;

    // Adds an entry unless one with the same caption (compared upper-cased)
    // exists. The first entry is the menu's default, run by the main part.
    void AddItem(const QString& Caption, int Value);

    QPixmap SepGlyph() const { return sepGlyph_; }
    void set_SepGlyph(const QPixmap& glyph);
    int SepWidth() const { return sepWidth_; }
    // A negative width raises "SepWidth Value than 0!" and keeps the old one.
    void set_SepWidth(int width);
    int ItemCount() const { return int(entries_.size()); }
    bool Enabled() const { return isEnabled(); }
    // Enables or disables the panel and both parts together.
    void set_Enabled(bool enabled);
    QString Title() const;
    void SetTitle(const QString& title);
    QIcon Glyph() const;
    void SetGlyph(const QIcon& glyph);
    bool Default() const;
    void SetDefault(bool v);
    // Esc on the dialog presses the main part.
    bool Cancel() const { return cancel_; }
    void SetCancel(bool v) { cancel_ = v; }
    // A value other than 0 ends a modal dialog with it after the main part's click.
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int v) { modalResult_ = v; }

    TDropDownEvent OnDropDown() const { return onDropDown_; }
    void set_OnDropDown(TDropDownEvent e) { onDropDown_ = std::move(e); }

    QPushButton* MainPart() const { return main_; }
    QToolButton* ArrowPart() const { return arrow_; }
    QMenu* DropDownMenu() const { return menu_; }

    // The arrow part was pressed: the menu pops up under the button.
    void ArrowClicked();
    // The main part was pressed: the default entry is chosen.
    void MainClicked();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    struct Entry {
        int value;
        int index;
        QString caption;
    };
    void choose(int index);
    void layoutParts();

    QPointer<QPushButton> main_;
    QPointer<QToolButton> arrow_;
    QPointer<QMenu> menu_;
    QPixmap sepGlyph_;
    int sepWidth_ = 11;
    QList<Entry> entries_;
    QHash<QString, int> byCaption_; // upper-cased caption -> entry
    bool cancel_ = false;
    int modalResult_ = 0;
    TDropDownEvent onDropDown_;
};
