#pragma once

#include "platform/GridEditing.h"

#include <QString>

#include <functional>

class TabStrip;
class QWidget;

// The step tabs of the site pages, "WMU Type (16)" to "Infiltration (19)", with ownTab current.
TabStrip* NewSiteStepTabs(QWidget* page, int ownTab);

// Stores rows 0 to count - 1 with store, every one or none; false (with the reason) when one
// could not be read or written.
bool StoreEveryRow(int count, const std::function<bool(int row, QString* error)>& store, QString* error);
