/*
 * Builds a modal form for the automatic map correction and turns it into an AutoSettings value and
 * back. A caller fills it through setSettings, may feed live readings through setState, and reads
 * the result with settings(); OK and Cancel only close the dialog and apply nothing themselves.
 * The widgets hold the settings, while the last readings live in plain members. A change of
 * target, of the chosen quantity or of the readings ends in showState, which rebuilds the status
 * line from both.
 */
#include "ui/gas/AutoCorrectionDialog.h"

#include "ui/ObjectNames.h"
#include "ui/widgets/TypedSpinBox.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ventrak {

AutoCorrectionDialog::AutoCorrectionDialog(QWidget *parent) : TrackedDialog(parent)
{
    setWindowTitle(u"Параметри автокорегування"_s);
    setModal(true);
    auto *form = new QFormLayout(this);
    m_klz = new QRadioButton(u"KLZ"_s, this);
    m_klz->setObjectName(names::brKLZ);
    m_alam = new QRadioButton(u"Напруга ДК"_s, this);
    m_alam->setObjectName(names::rbAlam);
    // The two radio buttons share the dialog as parent, so Qt makes them exclusive: checking one
    // clears the other.
    m_klz->setChecked(true);
    auto real = [this](const QString &name, double lo, double hi, int decimals, double def, const QString &hint) {
        auto *e = new TypedDoubleSpinBox(this);
        e->setObjectName(name);
        e->setRange(lo, hi);
        e->setDecimals(decimals);
        // One arrow click moves the last shown digit: 3 decimals give a step of 0.001, 4 give
        // 0.0001.
        e->setSingleStep(std::pow(10.0, -decimals));
        // Has to follow the range and the decimals, because a spin box rounds and clamps what it
        // is given. At Qt's default of two decimals the correction step 0.001 would become 0.
        e->setValue(def);
        e->setToolTip(hint);
        return e;
    };
    auto whole = [this](const QString &name, int lo, int hi, int def, const QString &hint) {
        auto *e = new TypedSpinBox(this);
        e->setObjectName(name);
        e->setRange(lo, hi);
        e->setValue(def);
        e->setToolTip(hint);
        return e;
    };
    m_targetKlz = real(names::edAutoKLZ, 0.75, 1.25, 4, 0.98,
                       u"Бажана величина коефіцієнта\nлямбдарегулювання KLZ (0,75..1,25)"_s);
    m_targetVoltage = real(names::edAutoALAM, 0.45, 1, 4, 0.75, u"Бажана величина напруги на ДК (0,45..1 в)"_s);
    m_step = real(names::edAutoStep, 0.001, 0.1, 3, 0.001,
                  u"Величина на яку коригується точка графіка\nдля приведення паливоподачі до заданої\n"
                  u"за один крок коригування. (0,001..0,1)"_s);
    m_distance = whole(names::edAutoTch, 0, 2, 0,
                       u"Графік коригується або при попаданні тиску\nточно в точку на графіку, або при заданій\n"
                       u"відстані від точки. (0..2)"_s);
    m_frequency = whole(names::edAutoFreq, 1, 50, 1,
                        u"Частота з якою відбувається корекція\n(Кількість обмінів з блоком 1..50)"_s);
    form->addRow(m_klz, m_targetKlz);
    form->addRow(m_alam, m_targetVoltage);
    form->addRow(u"Величина корегування"_s, m_step);
    form->addRow(u"Відстань до точки"_s, m_distance);
    form->addRow(u"Частота корекції"_s, m_frequency);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(names::BitBtn1);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(names::BitBtn2);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Where the engine stands now, so the target is chosen against it.
    m_state = new QLabel(this);
    m_state->setWordWrap(true);
    // Created last but inserted at row 0, so the status line stands above the settings.
    form->insertRow(0, m_state);
    // One button of the exclusive pair is enough: picking the voltage button also toggles this
    // one.
    connect(m_klz, &QRadioButton::toggled, this, &AutoCorrectionDialog::showState);
    connect(m_targetKlz, &QDoubleSpinBox::valueChanged, this, &AutoCorrectionDialog::showState);
    connect(m_targetVoltage, &QDoubleSpinBox::valueChanged, this, &AutoCorrectionDialog::showState);
    showState();
}

// Readings are only kept and shown here; they never change the settings.
void AutoCorrectionDialog::setState(double klav, double alam, int steps, int rewrites)
{
    m_klavNow = klav;
    m_alamNow = alam;
    m_steps = steps;
    m_rewrites = rewrites;
    showState();
}

QString AutoCorrectionDialog::stateText() const { return m_state->text(); }

void AutoCorrectionDialog::showState()
{
    // Only the target of the chosen quantity is passed on; the other one keeps its value in its
    // box.
    const bool byKlz = m_klz->isChecked();
    m_state->setText(autoStateText(byKlz, byKlz ? m_targetKlz->value() : m_targetVoltage->value(), m_klavNow, m_alamNow,
                                   m_steps, m_rewrites, QLocale::system()));
}

// The spin boxes clamp what they receive, so settings() can return something other than what was
// set: a step of 0.5 comes back as 0.1.
void AutoCorrectionDialog::setSettings(const AutoSettings &s)
{
    (s.byKlz ? m_klz : m_alam)->setChecked(true);
    m_targetKlz->setValue(s.targetKlz);
    m_targetVoltage->setValue(s.targetVoltage);
    m_step->setValue(s.step);
    m_distance->setValue(s.distance);
    m_frequency->setValue(s.frequency);
}

// Both targets are returned whichever button is checked; byKlz tells which of them applies.
AutoSettings AutoCorrectionDialog::settings() const
{
    AutoSettings s;
    s.byKlz = m_klz->isChecked();
    s.targetKlz = m_targetKlz->value();
    s.targetVoltage = m_targetVoltage->value();
    s.step = m_step->value();
    s.distance = m_distance->value();
    s.frequency = m_frequency->value();
    return s;
}

} // namespace ventrak
