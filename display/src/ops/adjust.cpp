#include "document/doc_util.h"
#include "operations_more.h"
#include "orvdisp/view.h"
#include "tov/adjust.h"

std::atomic<int32_t> AdjustBrightness{0};
std::atomic<int32_t> AdjustContrast{0};
std::atomic<int32_t> AdjustHue{0};
std::atomic<int32_t> AdjustSaturation{0};

int OpAdjustColors(TovProgress* progress, TovImage* image, TovImage**) {
  const int32_t brightness = AdjustBrightness, contrast = AdjustContrast;
  const int32_t hue = AdjustHue, saturation = AdjustSaturation;
  int status = TOV_OK;
  if (brightness || contrast)
    status = TovAdjustBrightnessContrast(progress, image, brightness, contrast);
  else if (hue || saturation)
    status = TovAdjustHueSaturation(progress, image, hue, saturation);
  // The dialogs may have animated the palette or previewed: on any failure (not only a cancel)
  // the view shows the unchanged image again.
  if (status != TOV_OK)
    WinSendMsg(DocumentView(OperationDocument()), XMM_UPDATE, nullptr, nullptr);
  return status;
}
