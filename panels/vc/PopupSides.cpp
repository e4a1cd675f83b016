#include "panels/vc/PopupSides.h"

uint8_t CduPopupSide = 0;
uint8_t ArcduPopupSide = 0;
