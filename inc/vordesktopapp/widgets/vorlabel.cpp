#include "vordesktopapp/widgets/vorlabel.h"

VorLabel::VorLabel(QWidget *parent) : QLabel(parent) {}
