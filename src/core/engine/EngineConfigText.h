#pragma once

#include <QByteArray>
#include <QString>

namespace ventrak {

// The equipment list of "Комплектація (Мікас)" built from the four
// configuration bytes of a normal-diagnostics answer: the text of every set
// bit in table order. The first item of the table starts the text; every
// later one is appended after a CR, so the text begins with a CR when the
// first item is absent. Missing bytes count as zero.
QString engineConfigText(const QByteArray &configBytes);

// The refusal shown instead while extended diagnostics is chosen.
QString engineConfigRefusalText();

} // namespace ventrak
