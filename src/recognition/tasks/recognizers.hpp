// The concrete recognizer kinds of the essence and delivery screens.
#pragma once

#include "core/labels.hpp"
#include "recognition/attribute_level_recognizer.hpp"
#include "recognition/hue_recognizer.hpp"
#include "recognition/template_recognizer.hpp"

#include <string>

namespace gemsight::recognition::tasks {

// Labels are stat IDs of the static game data.
using AttributeRecognizer = TemplateRecognizer<std::string>;
using AbandonStatusRecognizer = TemplateRecognizer<core::AbandonStatusLabel>;
using LockStatusRecognizer = TemplateRecognizer<core::LockStatusLabel>;
using UISceneRecognizer = TemplateRecognizer<core::UISceneLabel>;
using DeliverySceneRecognizer = TemplateRecognizer<core::DeliverySceneLabel>;
using DeliveryJobRewardRecognizer = TemplateRecognizer<core::DeliveryJobRewardLabel>;
using RarityRecognizer = HueRecognizer<core::RarityLabel>;
using recognition::AttributeLevelRecognizer;

} // namespace gemsight::recognition::tasks
