// The saved positions of one registered-point folder ("Position" or "*.pos").
#pragma once

#include "app/points/RecordList.h"
#include "base/Records.h"

class CPosList : public CRecordList<CPosRecord> {};
