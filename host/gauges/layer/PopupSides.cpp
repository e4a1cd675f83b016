#include "host/gauges/layer/PopupSides.h"

uint8_t PfdPopupSide = 0;
uint8_t MfdPopupSide = 0;
uint8_t CduPopupSide = 0;
uint8_t ArcduPopupSide = 0;
