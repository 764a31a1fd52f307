#pragma once
// opensocket in lower case
