#pragma once

// What a column holds, as the windows care about it. Every number is a double, as the
// host's driver delivers Oracle numbers.
enum class FieldType { String, Float, DateTime, Blob };
