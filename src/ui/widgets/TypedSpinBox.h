#pragma once

#include <QDoubleSpinBox>
#include <QSpinBox>

namespace ventrak {

// Number boxes that read what a person types the way every other number
// field does: "," and "." both as the decimal point whatever the desktop's
// locale, no group separators. A plain QDoubleSpinBox under a C or English
// locale takes "1,5" for 15.
class TypedDoubleSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    using QDoubleSpinBox::QDoubleSpinBox;

    QValidator::State validate(QString &input, int &pos) const override;
    double valueFromText(const QString &text) const override;
};

class TypedSpinBox : public QSpinBox {
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;

    QValidator::State validate(QString &input, int &pos) const override;
    int valueFromText(const QString &text) const override;
};

} // namespace ventrak
