#pragma once
// Stands in for a renderer header.
