// CNetworkPorts: the network ports this run made, as the command interpreter
// sees them. The network side of printer setup lives above the interpreter;
// the application object hands it over through this interface so that a
// cancelled run can take its ports back.
#pragma once

class CNetworkPorts {
 public:
  virtual ~CNetworkPorts() = default;
  // Removes the network ports recorded in this run (the record stays).
  virtual void DeleteNetworkPorts() = 0;
};
