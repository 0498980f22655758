#pragma once
// The GL side of materials: texture names are released with the context that made them.
class CCentigrade;

// Deletes every material's texture and every dropped name. The context must be current;
// call it before the context goes away.
void ReleaseMaterialTextures(CCentigrade& scene);

// The context was lost with its names: forget them, so that the next draw uploads again.
void ForgetMaterialTextures(CCentigrade& scene);
