// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "climate/PointOfSail.h"

namespace tsr2 {

PointOfSail PointOfSailFor(double a)
{
    if (a < 45) return PointOfSail::Beating;
    if (a < 112.5) return PointOfSail::CloseReaching;
    if (a < 157.5) return PointOfSail::BroadReaching;
    return PointOfSail::Running;
}

const char* PointOfSailName(PointOfSail point)
{
    switch (point) {
    case PointOfSail::Beating: return "Beating";
    case PointOfSail::CloseReaching: return "Close Reaching";
    case PointOfSail::BroadReaching: return "Broad Reaching";
    case PointOfSail::Running: return "Running";
    }
    return "";
}

const char* PointOfSailTitle(PointOfSail point)
{
    switch (point) {
    case PointOfSail::Beating: return "Beating (Apparent wind 0\u00B0 to 45\u00B0)";
    case PointOfSail::CloseReaching: return "Close Reaching (Apparent wind 45\u00B0 to 112.5\u00B0)";
    case PointOfSail::BroadReaching: return "Broad Reaching (Apparent wind 112.6\u00B0 to 157.5\u00B0)";
    case PointOfSail::Running: return "Running (Apparent wind 157.6\u00B0 to 180\u00B0)";
    }
    return "";
}

}  // namespace tsr2
