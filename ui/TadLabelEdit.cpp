#include "ui/TadLabelEdit.h"

TadLabelEdit::TadLabelEdit(QWidget *parent) : TadCustomLabelEdit(parent) {}

TadLabelEdit::~TadLabelEdit() = default;
