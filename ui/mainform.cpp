#include "ui/mainform.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSvgRenderer>
#include <QUrl>
#include <algorithm>
#include <utility>

#include "base/cp1252.h"
#include "base/kaldrinoerror.h"
#include "base/programfiles.h"
#include "grid/stringgrid.h"
#include "shell/clickhandler.h"
#include "shell/desktop.h"
#include "shell/errordisplay.h"
#include "shell/fonts.h"
#include "shell/messagebox.h"
#include "shell/termination.h"
#include "shell/windowframe.h"
#include "ui/csvtransfer.h"
#include "ui/findfield.h"
#include "ui/findtext.h"
#include "ui/gridtable.h"
#include "ui/lockdelaymenu.h"
#include "ui/urllabel.h"
#include "vault/encryptdecrypt.h"
#include "vault/inifile.h"
#include "vault/passwordgenerator.h"
#include "vault/sealedsection.h"
#include "vault/sealedvault.h"
#include "vault/tablestore.h"
#include "vault/vaultlayout.h"
#include "vault/viewsettings.h"

namespace {

constexpr int kClientWidth = 450;
constexpr int kClientHeight = 480;
// Eight bullets, whatever the password's length.
const QString kMask(8, QChar(0x2022));

QPixmap logoPixmap()
{
    QPixmap pixmap(100, 89);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QSvgRenderer(QStringLiteral(":/ui/logo.svg")).render(&painter);
    return pixmap;
}

QPushButton* makeButton(const QString& text, const QRect& geometry, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QLabel* makeLabel(const QString& text, const QRect& geometry, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(geometry);
    return label;
}

} // namespace

// The library's resources are linked statically and so must be registered.
static void registerUiResources()
{
    Q_INIT_RESOURCE(ui);
}

TMainForm::TMainForm(const QString& appDir, QWidget* parent)
    : QWidget(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
{
    registerUiResources();
    setWindowTitle(QStringLiteral("Mots de passe"));
    setFixedSize(kClientWidth, kClientHeight);
    setFont(dialogFont());
    QPalette buttonFace = palette();
    buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
    setPalette(buttonFace);
    setAutoFillBackground(true);

    createControls();
    setUpGrid();
    FormCreate(appDir);
    WindowFrame::install(*this, TitleBarButtons::Close, FrameSizing::Fixed);
}

// The grid, deleted after this window's members, may still close an
// editor on its way.
TMainForm::~TMainForm()
{
    Grille->onEdited = nullptr;
}

void TMainForm::FormCreate(const QString& appDir)
{
    Fields.AppDir = appDir;
    Fields.AccessGranted = false;

    const QString guide = appDir + QLatin1String(programfiles::kGuide);
    Image1->setToolTip(guide);
    UrlLabel1->setText(QLatin1String(programfiles::kGuide));
    UrlLabel1->URL = QUrl::fromLocalFile(guide).toString();
    // The file name is wider than the address slot: the link keeps its
    // right edge under the grid's and grows to the left.
    const QRect slot = UrlLabel1->geometry();
    const int width = std::max(slot.width(), UrlLabel1->sizeHint().width());
    UrlLabel1->setGeometry(slot.right() + 1 - width, slot.top(), width, slot.height());
}

void TMainForm::createControls()
{
    Grille = new StringGrid(this);
    Grille->setGeometry(8, 112, 433, 305);

    Button1 = makeButton(QStringLiteral("Fermer"), QRect(366, 448, 75, 25), this);
    Button2 = makeButton(QStringLiteral("Ajouter"), QRect(8, 448, 75, 25), this);
    Button3 = makeButton(QStringLiteral("Supprimer..."), QRect(88, 448, 75, 25), this);

    Panel1 = new QFrame(this);
    Panel1->setGeometry(8, 8, 433, 97);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(1);

    Label1 = makeLabel(
        QStringLiteral("Saisissez dans le tableau ci-dessous vos mots de passe et leurs descriptions."),
        QRect(136, 16, 281, 25), Panel1);
    Label1->setWordWrap(true);

    Label3 = makeLabel(
        QStringLiteral("Appuyez sur la touche \"Entrée\" pour valider vos saisies dans les cellules."),
        QRect(136, 49, 273, 24), Panel1);
    Label3->setFont(dialogFont(true));
    Label3->setWordWrap(true);

    Image1 = new QLabel(Panel1);
    Image1->setGeometry(16, 4, 100, 89);
    Image1->setPixmap(logoPixmap());
    Image1->setAttribute(Qt::WA_TranslucentBackground);
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->installEventFilter(this);

    Button4
        = makeButton(QStringLiteral("Modifier le code secret graphique..."), QRect(168, 448, 193, 25), this);

    Label2 = makeLabel(QStringLiteral("Auteur : Mathilde Roussel"), QRect(8, 424, 191, 13), this);

    UrlLabel1 = new TUrlLabel(this);
    UrlLabel1->setGeometry(350, 424, 91, 13);

    Edit1 = new FindField(Panel1);
    Edit1->setGeometry(136, 74, 281, 19);
    connect(Edit1, &QLineEdit::textChanged, this, &TMainForm::Edit1Change);
    connect(Edit1, &FindField::leaveRequested, this, [this] {
        Grille->setFocus(Qt::OtherFocusReason);
        if (const int first = Grille->firstShownRow())
            Grille->setRow(first);
    });
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this, [this] {
        Edit1->setFocus(Qt::ShortcutFocusReason);
        Edit1->selectAll();
    });

    ConnectClick(Button1, this, &TMainForm::Button1Click);
    ConnectClick(Button2, this, &TMainForm::Button2Click);
    ConnectClick(Button3, this, &TMainForm::Button3Click);
    ConnectClick(Button4, this, &TMainForm::Button4Click);

    for (QWidget* control :
        { static_cast<QWidget*>(Panel1), static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label3),
            static_cast<QWidget*>(Image1), static_cast<QWidget*>(Label2), static_cast<QWidget*>(UrlLabel1) })
        control->setFocusPolicy(Qt::NoFocus);
    for (QPushButton* button : { Button1, Button2, Button3, Button4 })
        button->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(Grille, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);
    setTabOrder(Button3, Button4);
    setTabOrder(Button4, Edit1);
}

void TMainForm::setUpGrid()
{
    Grille->setColumnCount(2);
    Grille->setRowCount(2);
    Grille->setCell(0, 0, QStringLiteral("Description"));
    Grille->setCell(1, 0, QStringLiteral("Mot de passe"));
    ApplyVaultLimits();
    // Text sorts by the bytes the vault stores.
    Grille->setSortTextByte(&cp1252Byte);
    Grille->onRowChanging
        = [this](int oldRow, int newRow, bool& allow) { GrilleRowChanging(oldRow, newRow, allow); };
    Grille->onGetCellColor = [this](int row, int column, QBrush& brush, QFont& font) {
        GrilleGetCellColor(row, column, brush, font);
    };
    // A copied password leaves the clipboard again before long.
    Grille->addCopyMenuItem(QStringLiteral("Copier le mot de passe"), 1);
    Grille->onCopyRequested = [this](int column, int row) {
        const QString text = Grille->cell(column, row);
        if (column == 1)
            CopySecretToClipboard(text);
        else
            CopyToClipboard(text);
    };
    // The same for what the cell editor copies of a password; selecting one
    // there must not leave it in the primary selection, where any program
    // reads it and no clipboard manager knows it is a secret.
    Grille->onEditorCopied = [](int column, int, const QString& text, QClipboard::Mode mode) {
        if (column != 1)
            return;
        if (mode == QClipboard::Clipboard)
            CopySecretToClipboard(text);
        else
            ClearOwnPrimarySelection();
    };
    Button3->setEnabled(Grille->row() > 1);
    // Every change the user makes in the grid is saved at once; the box
    // of a save that failed waits until the editor's own event is over.
    m_autoSave = std::make_unique<AutoSave>(
        [this] { writeTable(); }, [this] { return Fields.AccessGranted && !m_closed; }, &ShowExceptionLater);
    Grille->onEdited = [this] { m_autoSave->changed(); };
    // The box waits until the editor's own event is over.
    Grille->onEditorRefused = [this](int, int, const QString& refused) {
        if (m_refusedToTell.isEmpty())
            QMetaObject::invokeMethod(
                this,
                [this] {
                    const QString refused = std::exchange(m_refusedToTell, QString());
                    MessageDlg(RefusedCharactersMessage(refused), MsgKind::Information, MsgButtons::Ok);
                },
                Qt::QueuedConnection);
        m_refusedToTell += refused;
    };

    MaskPasswordsAction = new QAction(QStringLiteral("Masquer les mots de passe"), this);
    MaskPasswordsAction->setCheckable(true);
    MaskPasswordsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    addAction(MaskPasswordsAction);
    connect(MaskPasswordsAction, &QAction::toggled, this, &TMainForm::MaskPasswordsToggled);
    GeneratePasswordAction = new QAction(QStringLiteral("Générer un mot de passe"), this);
    GeneratePasswordAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    addAction(GeneratePasswordAction);
    connect(GeneratePasswordAction, &QAction::triggered, this, &TMainForm::GeneratePasswordClick);
    LockAction = new QAction(QStringLiteral("Verrouiller maintenant"), this);
    LockAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    addAction(LockAction);
    LockDelay = new LockDelayMenu([this] { return vault::vaultPath(Fields.AppDir); }, this);
    Grille->onContextMenu = [this](QMenu& menu, int, int) {
        menu.addSeparator();
        menu.addAction(GeneratePasswordAction);
        menu.addAction(MaskPasswordsAction);
        menu.addSeparator();
        menu.addAction(LockAction);
        menu.addMenu(LockDelay);
    };

    UndoDeleteAction = addGridAction(QStringLiteral("Annuler la suppression"), [this] { UndoDelete(); });
    UndoDeleteAction->setShortcut(QKeySequence::Undo);
    UndoDeleteAction->setEnabled(false);
    addAction(UndoDeleteAction);
    addGridAction(QStringLiteral("Exporter..."), [this] { ExportTableToCsv(this, *Grille); });
    addGridAction(QStringLiteral("Importer..."), [this] {
        if (ImportCsvIntoTable(this, *Grille, Fields.Sealed != nullptr))
            SaveTable();
    });
    // Any other change of the table ends the chance to undo: the row the
    // entry came from may mean something else by now.
    const QAbstractItemModel* model = Grille->model();
    connect(model, &QAbstractItemModel::dataChanged, this, &TMainForm::forgetDeletion);
    connect(model, &QAbstractItemModel::rowsInserted, this, &TMainForm::forgetDeletion);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TMainForm::forgetDeletion);
}

// An item of the grid's menu whose errors reach the error display, as the
// buttons' do.
QAction* TMainForm::addGridAction(const QString& text, std::function<void()> handler)
{
    auto* action = new QAction(text, this);
    connect(action, &QAction::triggered, this, [handler = std::move(handler)] {
        try {
            handler();
        } catch (const std::exception& error) {
            ShowException(error);
        }
    });
    Grille->addMenuAction(action);
    return action;
}

void TMainForm::ApplyVaultLimits()
{
    // What the user types is what the vault can keep, so nothing is lost
    // silently on the way to the file: Windows-1252 and its longest text in
    // the scrambled vault; any text in the encrypted one, whose cells hold
    // 4,096 bytes of UTF-8 (a longer cell is refused, by row, at the save).
    if (Fields.Sealed) {
        Grille->setEditorMaxLength(int(kMaxSealedCellBytes));
        Grille->setEditorCharFilter([](QChar) { return true; });
    } else {
        Grille->setEditorMaxLength(vault::kLongestText);
        Grille->setEditorCharFilter(&isCp1252Representable);
    }
}

void TMainForm::SaveTable()
{
    try {
        writeTable();
    } catch (...) {
        m_autoSave->failed(); // its caller shows the error
        throw;
    }
    m_autoSave->written();
}

void TMainForm::writeTable()
{
    const QString path = vault::vaultPath(Fields.AppDir);
    if (Fields.Sealed) {
        TIniFile ini(path);
        Fields.Sealed->write(ini, GridToPlainTable(*Grille));
        ini.UpdateFile();
        return;
    }
    TIniFile ini(path);
    // An encrypted vault is only ever written with its key: without it (the
    // table locked, the key dropped) nothing of the table goes to the file
    // in the scrambled form.
    if (HasSealedSection(ini))
        throw KaldrinoError("Le tableau chiffré n'est pas ouvert : il n'a pas été enregistré");
    GridTable table(*Grille);
    ::SaveTable(ini, table);
    ini.UpdateFile();
}

TableLoadNotice TMainForm::LoadTable()
{
    const QString path = vault::vaultPath(Fields.AppDir);
    {
        const QSignalBlocker quiet(MaskPasswordsAction);
        MaskPasswordsAction->setChecked(ReadMaskPasswords(path));
    }
    Grille->setColumnMask(1, MaskPasswordsAction->isChecked() ? kMask : QString());
    LockDelay->setMinutes(ReadLockMinutes(path));
    if (Fields.Sealed) {
        const TIniFile ini(path);
        PlainTableToGrid(Fields.Sealed->openTable(ReadSealedSection(ini)), *Grille);
        return TableLoadNotice();
    }
    GridTable table(*Grille);
    return ::LoadTable(path, table);
}

void TMainForm::setVisible(bool visible)
{
    // The first showing runs the access gate before anything is drawn; a
    // gate that refused access has closed the window already.
    if (visible && !m_shown) {
        m_shown = true;
        centreOnScreen();
        FormShow();
        if (m_closed)
            return;
    }
    QWidget::setVisible(visible);
}

void TMainForm::centreOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = geometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void TMainForm::FormShow()
{
    if (onFormShow)
        onFormShow();
}

QString CloseWithoutSavingQuestion()
{
    return QStringLiteral("Le tableau n'a pas pu être enregistré.") + QStringLiteral("\r")
        + QStringLiteral("Si vous fermez Kaldrino maintenant, les modifications faites depuis le dernier "
                         "enregistrement seront perdues.")
        + QStringLiteral("\r\r") + QStringLiteral("Voulez-vous fermer Kaldrino sans enregistrer ?");
}

QString RefusedCharactersMessage(const QString& refused)
{
    QStringList named;
    for (char32_t c : refused.toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        if (!named.contains(character))
            named << character;
    }
    return QStringLiteral("Ce coffre ne peut pas garder ces caractères ; ils n'ont pas été insérés : ")
        + named.join(QLatin1Char(' '));
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    if (Fields.AccessGranted && !saveBeforeClosing()) {
        event->ignore();
        return;
    }
    m_closed = true;
    event->accept();
}

// A save that fails on a medium that stays unwritable must not keep the
// window open for good: once the error is shown, the user chooses.
bool TMainForm::saveBeforeClosing()
{
    try {
        SaveTable();
        return true;
    } catch (const std::exception& error) {
        ShowException(error);
    }
    return MessageDlg(CloseWithoutSavingQuestion(), MsgKind::Confirmation, MsgButtons::YesNoDefaultNo)
        == MsgResult::Yes;
}

// The buttons reach their handlers through ConnectClick, which shows their
// errors.
void TMainForm::Button1Click()
{
    close();
}

void TMainForm::Button2Click()
{
    // The new row stays in the grid when the save fails, and the user types
    // into it all the same: the error is shown here rather than ending the
    // handler.
    // The new row must show, whatever was being looked for.
    Edit1->clear();
    try {
        const int newRow = Grille->rowCount();
        Grille->setRowCount(newRow + 1);
        Grille->setRow(newRow);
        Grille->setCol(0);
        SaveTable();
    } catch (const std::exception& error) {
        ShowException(error);
    }
    // What the user types next goes into the new description.
    Grille->setFocus();
    Grille->editCurrentCell();
}

void TMainForm::Button3Click()
{
    const int row = Grille->row();
    if (!Grille->isRowShown(row))
        return;
    const QString message = QStringLiteral("Voulez-vous vraiment supprimer ") + Grille->cell(0, row)
        + QStringLiteral(" (") + Grille->cell(1, row) + QStringLiteral(") ?");
    if (MessageDlg(message, MsgKind::Confirmation, MsgButtons::YesNo) != MsgResult::Yes)
        return;

    DeletedEntry deleted { row, Grille->cell(0, row), Grille->cell(1, row) };
    // The grid keeps the index, or moves to the new last row, and reports
    // that move like any other: the Delete rule holds.
    Grille->removeRows(row, 1);
    m_lastDeletion = std::move(deleted);
    UndoDeleteAction->setEnabled(true);
    SaveTable();
}

void TMainForm::UndoDelete()
{
    if (!m_lastDeletion)
        return;
    const DeletedEntry entry = *std::exchange(m_lastDeletion, std::nullopt);
    UndoDeleteAction->setEnabled(false);
    m_restoring = true;
    const int rows = Grille->rowCount();
    Grille->setRowCount(rows + 1);
    for (int r = rows; r > entry.row; --r)
        for (int c = 0; c < 2; ++c)
            Grille->setCell(c, r, Grille->cell(c, r - 1));
    Grille->setCell(0, entry.row, entry.description);
    Grille->setCell(1, entry.row, entry.password);
    m_restoring = false;
    Grille->setRow(entry.row);
    SaveTable();
}

void TMainForm::forgetDeletion()
{
    if (m_restoring || !m_lastDeletion)
        return;
    m_lastDeletion.reset();
    UndoDeleteAction->setEnabled(false);
}

void TMainForm::Button4Click()
{
    // The setup dialog opens only on a saved table (a failed save ends the
    // handler): its Quit ends the program without a further save.
    SaveTable();
    if (m_graphPass)
        ExecModal(*m_graphPass);
    // The dialog's OK may have encrypted the vault, or stopped encrypting it.
    ApplyVaultLimits();
}

void TMainForm::GrilleRowChanging(int /*oldRow*/, int newRow, bool& /*allow*/)
{
    Button3->setEnabled(newRow > 1);
}

void TMainForm::GrilleGetCellColor(int row, int /*column*/, QBrush& /*brush*/, QFont& font)
{
    if (row == 0) {
        font.setBold(true);
        font.setItalic(false);
        font.setUnderline(false);
        font.setStrikeOut(false);
    }
}

void TMainForm::Edit1Change()
{
    const QString text = Edit1->text();
    if (text.isEmpty())
        Grille->setRowFilter({});
    else
        Grille->setRowFilter([this, text](int row) { return FindMatches(Grille->cell(0, row), text); });
    // A find that shows no row leaves nothing to delete.
    Button3->setEnabled(Grille->row() > 1 && Grille->isRowShown(Grille->row()));
}

void TMainForm::MaskPasswordsToggled(bool masked)
{
    Grille->setColumnMask(1, masked ? kMask : QString());
    try {
        WriteMaskPasswords(vault::vaultPath(Fields.AppDir), masked);
    } catch (const std::exception& error) {
        ShowException(error);
    }
}

void TMainForm::GeneratePasswordClick()
{
    const int row = Grille->row();
    if (!Grille->isRowShown(row))
        return;
    // An open editor would otherwise put its old text back on Escape.
    Grille->endEdit();
    if (!Grille->cell(1, row).isEmpty()
        && MessageDlg(
               QStringLiteral("Remplacer le mot de passe de ") + Grille->cell(0, row) + QStringLiteral(" ?"),
               MsgKind::Confirmation, MsgButtons::YesNoDefaultNo)
            != MsgResult::Yes)
        return;
    // As after "Ajouter", the grid keeps the new password when the save
    // fails, and the error is shown here.
    try {
        Grille->setCell(1, row, GeneratePassword());
        SaveTable();
    } catch (const std::exception& error) {
        ShowException(error);
    }
}

void TMainForm::Image1Click()
{
    ShellOpen(Image1->toolTip());
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && Image1->rect().contains(mouse->position().toPoint()))
            Image1Click();
    }
    return QWidget::eventFilter(watched, event);
}
