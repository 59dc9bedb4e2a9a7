#include "app/Programa.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return Programa::executa(QCoreApplication::applicationFilePath());
}
