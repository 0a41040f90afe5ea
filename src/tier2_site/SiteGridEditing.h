#pragma once

#include "platform/GridEditing.h"

class TabStrip;
class QWidget;

// The step tabs of the site pages, "WMU Type (16)" to "Infiltration (19)", with ownTab current.
TabStrip* NewSiteStepTabs(QWidget* page, int ownTab);
