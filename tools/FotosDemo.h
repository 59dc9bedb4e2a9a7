#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

// Portrait pictures for the demo employees, drawn by the program itself: a coloured
// background, a head-and-shoulders silhouette and the person's initials. PNG bytes.
QByteArray desenhaFotoDemo(const QString &iniciais, const QColor &fundo);
