/*
 * Default bodies for the crop delegate's calls; each does nothing.
 */
#include "Result/InstagraCropViewDelegate.h"

InstagraCropViewDelegate::~InstagraCropViewDelegate() = default;

void InstagraCropViewDelegate::instagramCropApply(const platform::Image &) {}

void InstagraCropViewDelegate::instagramCropCancel() {}
