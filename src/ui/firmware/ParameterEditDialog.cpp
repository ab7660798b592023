/*
 * Edits one catalogue entry of a firmware image, an option through a two-item combo box or a
 * constant through a text box. prepare() has to run first: it copies the entry by which the
 * display, accept() and store() choose their branch, and loads the current value into the widgets.
 * While a constant is typed, each change is parsed and its stored form previewed; accept() parses
 * the text again to decide whether the dialog may close, and store() parses it once more to write
 * the bytes. No parsed value is kept between these steps, so the widgets hold the only copy of the
 * edit.
 */
#include "ui/firmware/ParameterEditDialog.h"

#include "core/firmware/FirmwareValues.h"
#include "ui/ObjectNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {
// Decimals beyond this have neither a display format nor a scale.
constexpr int kMaxDecimals = 6;

// The preview, the read-only state, accept() and store() share this one test, so a constant that
// cannot be typed into is also never written. A 2-byte constant with 3 decimals passes; one with 4
// bytes or 7 decimals does not.
bool constantEditable(const CatalogueEntry &e)
{
    return (e.size == 1 || e.size == 2) && e.decimals >= 0 && e.decimals <= kMaxDecimals;
}
} // namespace

ParameterEditDialog::ParameterEditDialog(QWidget *parent) : TrackedDialog(parent)
{
    setModal(true);
    setCentredOnParent(true);
    resize(520, 150);
    auto *top = new QVBoxLayout(this);
    auto *label1 = new QLabel(u"Назва параметру що редагується"_s, this);
    label1->setObjectName(names::fw::Label1);
    top->addWidget(label1);
    m_name = new QLineEdit(this);
    m_name->setObjectName(names::fw::EditParamName);
    m_name->setReadOnly(true);
    top->addWidget(m_name);
    auto *label2 = new QLabel(u"Значення"_s, this);
    label2->setObjectName(names::fw::Label2);
    top->addWidget(label2);

    auto *row = new QHBoxLayout;
    m_bit = new QComboBox(this);
    m_bit->setObjectName(names::fw::cbBit);
    m_bit->setEditable(false);
    m_number = new QLineEdit(this);
    m_number->setObjectName(names::fw::EditNum);
    m_number->setAlignment(Qt::AlignRight);
    auto *helpButton = new QToolButton(this);
    helpButton->setObjectName(names::fw::SpeedButton1);
    helpButton->setText(u"?"_s);
    helpButton->setToolTip(u"Довідка по параметру"_s);
    row->addWidget(m_bit, 1);
    row->addWidget(m_number, 1);
    row->addWidget(helpButton);
    top->addLayout(row);
    m_range = new QLabel(this);
    m_range->setObjectName(u"lbRange"_s);
    m_range->setWordWrap(true);
    top->addWidget(m_range);
    m_stored = new QLabel(this);
    m_stored->setObjectName(u"lbStored"_s);
    m_stored->setWordWrap(true);
    top->addWidget(m_stored);

    auto *buttons = new QHBoxLayout;
    m_online = new QCheckBox(u"Автозапис (OnLine)"_s, this);
    m_online->setObjectName(names::fw::cbOnLine);
    auto *save = new QPushButton(u"Зберегти"_s, this);
    save->setObjectName(names::fw::BitBtn1);
    save->setDefault(true);
    auto *cancel = new QPushButton(u"Відмінити"_s, this);
    cancel->setObjectName(names::fw::BitBtn2);
    buttons->addWidget(m_online);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    top->addLayout(buttons);

    connect(save, &QPushButton::clicked, this, &ParameterEditDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(helpButton, &QToolButton::clicked, this, [this] {
        if (help)
            help(m_entry.name);
    });
    // textChanged also fires for setText(), so text placed by prepare() or accept() refreshes the
    // preview just as typing does.
    connect(m_number, &QLineEdit::textChanged, this, &ParameterEditDialog::showWhatIsStored);
    // accept() calls inform without testing it, so a replacement must be callable; help, in
    // contrast, may stay empty.
    inform = [this](const QString &text) { QMessageBox::information(this, windowTitle(), text); };
}

void ParameterEditDialog::showWhatIsStored()
{
    if (m_entry.kind != CalibrationKind::Constant || !constantEditable(m_entry)) {
        m_stored->clear();
        return;
    }
    const ConstantInput in = readConstantInput(m_number->text(), m_entry);
    if (!in.raw) {
        m_stored->setStyleSheet(u"QLabel { color: #b00000; }"_s);
        m_stored->setText(in.error);
        return;
    }
    // Drops the red left by an earlier refused input.
    m_stored->setStyleSheet(QString());
    // The preview is formatted from the raw integer, not from the typed text, so it shows what the
    // image will really hold.
    QString text = u"Буде збережено: %1 %2"_s.arg(OutSS(int(*in.raw), m_entry.decimals), m_entry.units);
    if (in.shortened)
        text += u" (знаків після коми не більше %1, зайві відкинуто)"_s.arg(m_entry.decimals);
    m_stored->setText(text);
}

void ParameterEditDialog::prepare(const CatalogueEntry &entry, const QByteArray &image)
{
    // Set before any widget, because setText() below can run showWhatIsStored(), which reads
    // m_entry.
    m_entry = entry;
    const bool option = entry.kind == CalibrationKind::Option;
    m_bit->setVisible(option);
    m_number->setVisible(!option);
    m_online->setChecked(false);
    m_online->setEnabled(entry.online);
    if (option) {
        m_name->setText(entry.name);
        m_bit->clear();
        m_bit->addItems({u"Вимкнено"_s, u"Увімкнено"_s});
        // The bit value serves directly as the item index, 0 for off and 1 for on; store() relies
        // on the same item order.
        m_bit->setCurrentIndex(optionBit(image, entry));
    } else {
        m_name->setText(entry.name + u" ("_s + entry.units + u')');
        m_number->setText(OutSS(constantRaw(image, entry), entry.decimals));
        m_number->setReadOnly(!constantEditable(entry));
    }
    const QString range = option ? QString() : constantRangeText(entry);
    m_range->setText(range.isEmpty() ? QString() : u"Допустимо: "_s + range);
    m_range->setVisible(!range.isEmpty());
    m_stored->setVisible(!option && constantEditable(entry));
    // Called explicitly because an option never touches m_number, and setText() with unchanged
    // text emits no signal.
    showWhatIsStored();
}

void ParameterEditDialog::opening()
{
    if (m_bit->isVisible())
        m_bit->setFocus();
    else {
        m_number->setFocus();
        // With everything selected, the first key typed replaces the old number.
        m_number->selectAll();
    }
}

void ParameterEditDialog::accept()
{
    if (m_entry.kind == CalibrationKind::Constant && constantEditable(m_entry)) {
        const ConstantInput in = readConstantInput(m_number->text(), m_entry);
        if (!in.raw) {
            inform(in.error);
            m_number->setFocus();
            return;
        }
        // A value finer than the calibration is stored cut to its decimals:
        // the box shows that value first and a second "Зберегти" stores it.
        const QString stored = OutSS(int(*in.raw), m_entry.decimals);
        // With 1 decimal, a typed 2.57 is cut and differs from the stored form, so the box is
        // rewritten and the dialog stays open. On the next press the text equals the stored form
        // and the check lets it through.
        if (in.shortened && m_number->text().trimmed() != stored) {
            m_number->setText(stored);
            // Must follow setText(), whose signal rewrites m_stored and would wipe the added hint.
            m_stored->setText(m_stored->text() + u" Натисніть «Зберегти» ще раз, щоб зберегти це значення."_s);
            m_number->setFocus();
            return;
        }
    }
    TrackedDialog::accept();
}

bool ParameterEditDialog::store(QByteArray &image) const
{
    if (m_entry.kind == CalibrationKind::Option)
        return setOptionBit(image, m_entry.address, m_entry.bit, m_bit->currentIndex() == 1);
    // A constant that is only shown counts as success: nothing is written, and the caller sees no
    // error.
    if (!constantEditable(m_entry))
        return true;
    const ConstantInput in = readConstantInput(m_number->text(), m_entry);
    if (!in.raw)
        return false;
    return storeConstant(image, m_entry.address, m_entry.size, *in.raw);
}

} // namespace ventrak
