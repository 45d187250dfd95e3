// Convenience include of every action and ease.
#pragma once

#include "engine/Action.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animate.h"
