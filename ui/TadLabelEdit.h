#pragma once

#include "ui/TadCustomLabelEdit.h"

// The labelled one-line edit that windows place (the login dialog's password field).
class TadLabelEdit : public TadCustomLabelEdit
{
    Q_OBJECT

public:
    explicit TadLabelEdit(QWidget *parent = nullptr);
    ~TadLabelEdit() override;
};
