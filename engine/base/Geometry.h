// Convenience include of every geometry and colour type of the engine.
#pragma once

#include "engine/base/AffineTransform.h"
#include "engine/base/Color3B.h"
#include "engine/base/Color4B.h"
#include "engine/base/Color4F.h"
#include "engine/base/Rect.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
